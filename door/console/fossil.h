// The caller's line through the FOSSIL functions.
#pragma once
#include <cstdint>
#include <string_view>

extern bool FossilActive;
extern uint16_t FossilInitFunction;

void FossilInit(uint8_t port);
bool OpenFossil();
void SetFlowControl();
bool FossilStatus(uint8_t port);
bool CharWaiting();
bool CarrierDetect();
bool OutputEmpty();
char FossilReadChar(uint8_t port);
void SendChar(char ch);
// How many characters of text the driver took.
uint16_t FossilWriteBlock(std::string_view text);
// Whether a received byte is held back in the door (read ahead of its turn)
// and still to be read: false in local mode.
bool FossilHeldByte();

void LoadFossilState();
