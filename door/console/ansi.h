// The local ANSI interpreter: applies the escape sequences the caller is sent
// to the local screen.
#pragma once
#include <cstdint>
#include <string_view>

extern uint8_t AnsiFore;
extern uint8_t AnsiBack;
extern bool AnsiBold;
extern bool AnsiBlink;

// sequence: without its ESC, "[" + parameters + final letter.
void AnsiInterpret(std::string_view sequence);
void AnsiReset();
int AnsiNumber(std::string_view text);

void LoadAnsiState();
