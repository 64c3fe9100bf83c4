#pragma once
// The PASS and FAIL banners: seven lines of large letters on the console
// stream, in light green or light red, followed by an empty line.
void PrintPassBanner();
void PrintFailBanner();
