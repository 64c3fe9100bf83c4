#pragma once
// Copies one file to another by DOS path; the destination is created new
// or overwritten and ends up an exact copy of the source. The copy goes in
// pieces of 0x8000 bytes, so a source of any length can be copied. False
// when either file cannot be opened, both paths name the same file, a piece
// buffer cannot be had or the destination takes fewer bytes than given; a
// destination that was begun is then emptied again.
bool CopyFile(const char* source, const char* destination);
