#pragma once
// A "$CN1368$" block's texts as the tool derives them from the running
// firmware's block: the model without blanks, tabs and trailing dots, the
// version (P1.05, P1.05B) and the date (2026/09/04).
#include <string>

#include "firmware/FirmwareInfoBlock.h"

namespace staged {

std::string ModelNoDots(const FirmwareInfoBlock& block);
std::string VersionText(const FirmwareInfoBlock& block);
std::string DateText(const FirmwareInfoBlock& block);
// "1.10": the lowest image version the firmware accepts.
std::string MinimumText(const FirmwareInfoBlock& block);

// Whether an image block is for the running model: its ModelName (up to 32
// characters, not trimmed) equals the running ModelNoDots, letters a to z
// compared in upper case.
bool IsForModel(const FirmwareInfoBlock& image, const std::string& runningModel);
// Whether the image's version is at or above the running minimum.
bool MeetsMinimum(const FirmwareInfoBlock& image, const FirmwareInfoBlock& running);
// -1, 0 or 1 as the image's version is below, equal to or above the running
// version (major, then minor).
int CompareVersions(const FirmwareInfoBlock& image, const FirmwareInfoBlock& running);

} // namespace staged
