#pragma once
// The program-wide object references. Each starts empty, is created by the
// main flow and released by its cleanup; every layer reaches the machine,
// the firmware texts and the firmware variables through these.
class ArgList;
class HardwareAccess;
class ConsoleStream;
class FirmwareInfo;
class VariableServices;

extern ArgList* TheArgList;
extern HardwareAccess* TheHardware;
extern ConsoleStream* TheConsoleStream;
extern FirmwareInfo* TheFirmwareInfo;
extern VariableServices* TheVariables;
