/*
 * Table-checks how the package path is chosen from the program path, the /ROM switch and its
 * value, and where the staging copy DOSROM goes. Without /ROM the program itself is the package.
 * With /ROM, a value holding a colon is taken as it stands; otherwise the value is appended to the
 * program's folder, backslash included.
 */
#include <gtest/gtest.h>

#include "app/PackagePath.h"
#include "app/StagingCopy.h"

namespace {

struct PathCase {
    const char* program;
    bool rom;
    const char* value;
    const char* package;
    const char* staging;
};

TEST(PackagePath, PackageAndStagingPaths) {
    // The staging path keeps the package path up to its last backslash and adds \DOSROM. With no
    // backslash, as in A:NEW.ROM, only \DOSROM is left.
    const PathCase cases[] = {
        {"C:\\TOOLS\\TOLVEX.EXE", false, "", "C:\\TOOLS\\TOLVEX.EXE", "C:\\TOOLS\\DOSROM"},
        {"C:\\TOOLS\\TOLVEX.EXE", true, "NEW.ROM", "C:\\TOOLS\\NEW.ROM", "C:\\TOOLS\\DOSROM"},
        {"C:\\TOOLS\\TOLVEX.EXE", true, "sub\\new.rom", "C:\\TOOLS\\sub\\new.rom", "C:\\TOOLS\\sub\\DOSROM"},
        {"C:\\TOOLS\\TOLVEX.EXE", true, "D:\\IMG\\NEW.ROM", "D:\\IMG\\NEW.ROM", "D:\\IMG\\DOSROM"},
        {"C:\\TOOLS\\TOLVEX.EXE", true, "A:NEW.ROM", "A:NEW.ROM", "\\DOSROM"},
        // Without a colon even a path from the root is taken in the program's folder.
        {"C:\\TOOLS\\TOLVEX.EXE", true, "\\IMG\\NEW.ROM", "C:\\TOOLS\\\\IMG\\NEW.ROM", "C:\\TOOLS\\\\IMG\\DOSROM"},
        {"C:\\TOOLS\\TOLVEX.EXE", true, "", "C:\\TOOLS\\", "C:\\TOOLS\\DOSROM"},
        {"C:\\TOLVEX.EXE", true, "NEW.ROM", "C:\\NEW.ROM", "C:\\DOSROM"},
        {"TOLVEX.EXE", true, "NEW.ROM", "\\NEW.ROM", "\\DOSROM"},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.value);
        String package = ChoosePackagePath(c.program, c.rom, c.value);
        EXPECT_STREQ(package.Text(), c.package);
        EXPECT_STREQ(StagingPathFor(package).Text(), c.staging);
    }
}

} // namespace
