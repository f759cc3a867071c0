// The door layer's start-up: load state, command line, environment and the
// door program's run.
#pragma once
#include <cstdint>
#include <string>

// Start-up of the door layer, in the order of DoorStartup.
void InitUtilityUnit();
void InitDoorUnit();
void ReadCommandLine();
void GetThisNode(int index);
void GetEnvironment();
void InitREDodi();
void SetShareRetry(uint16_t delay, uint16_t retries);
std::string CheckDirectory(const std::string& path);
[[noreturn]] void DirectoryError(const std::string& path);

// Every variable of the door layer back to its value at program load (the
// program is loaded once; tests run it many times in one process).
void LoadDoorState();

// Run a door program: load state, the start-up of every layer in order, then
// main, all inside the termination mechanism. Returns the exit code.
int RunDoor(int argc, char** argv, void (*main)());
