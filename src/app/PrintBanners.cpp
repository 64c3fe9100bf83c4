/*
 * Prints the PASS or FAIL banner in large letters. Each banner is one string of seven
 * newline-ended lines, written in its own colour by a shared helper.
 */
#include "app/PrintBanners.h"

#include "app/ConsoleManipulators.h"
#include "base/Console.h"
#include "base/OutStream.h"

namespace {

// Every line starts with the same sixteen blanks, which indent the letters on the screen.
const char* const kPassBanner = "                ########     ###     ######   ######  \n"
                                "                ##     ##   ## ##   ##    ## ##    ## \n"
                                "                ##     ##  ##   ##  ##       ##       \n"
                                "                ########  ##     ##  ######   ######  \n"
                                "                ##        #########       ##       ## \n"
                                "                ##        ##     ## ##    ## ##    ## \n"
                                "                ##        ##     ##  ######   ######  \n";

const char* const kFailBanner = "                ########    ###    #### ##       \n"
                                "                ##         ## ##    ##  ##       \n"
                                "                ##        ##   ##   ##  ##       \n"
                                "                ######   ##     ##  ##  ##       \n"
                                "                ##       #########  ##  ##       \n"
                                "                ##       ##     ##  ##  ##       \n"
                                "                ##       ##     ## #### ######## \n";

// The colour goes back to normal before Endl, so the empty line and any later output are not
// coloured; Endl after the banner's own final newline gives that empty line.
void PrintBanner(uint8_t colour, const char* banner) {
    Console() << SetColour(colour) << banner << SetColour(ColourNormal) << Endl;
}

} // namespace

void PrintPassBanner() { PrintBanner(ColourLightGreen, kPassBanner); }

void PrintFailBanner() { PrintBanner(ColourLightRed, kFailBanner); }
