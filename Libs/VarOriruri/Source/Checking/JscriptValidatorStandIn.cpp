// STAND-IN, until the script validator exists: no type validator for
// scripts. The script validator's own unit defines MakeJscriptValidator;
// delete this file then.
#include "Checking/Validator.h"

std::unique_ptr<CValidator> MakeJscriptValidator(CValidator& /*context*/)
{
    return nullptr;
}
