// The program's entry point until the desktop shell exists: it checks that
// the engine links and says so.
#include "Foundation/TextConversion.h"

#include <cstdio>

int main()
{
    IncrementLibraryInstances();
    std::printf("Quorv engine %s: started and stopped.\n", OsToUtf8(L"ready").c_str());
    DecrementLibraryInstances();
    return 0;
}
