// Display of ANSI screen files.
#pragma once
#include <string>

void ShowAnsiFile(const std::string& name);
