// The process's two string pools.
#include "Foundation/Text/StringPool.h"

SharedPool& SharedStringPool()
{
    // Built by the first unit that needs it, even during static
    // initialisation, and destroyed at exit after every object that used it
    // during its own construction.
    static SharedPool pool;
    return pool;
}

StyleSheetPool& StyleSheetStringPool()
{
    static StyleSheetPool pool;
    return pool;
}

void AssignPooledString(PooledString& target, PooledString source)
{
    SharedStringPool().Copy(target, source);
}
