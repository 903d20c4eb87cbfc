#pragma once
// A button of the address bar drawn wholly by its cell (round refresh, stop
// and home buttons, back and forward): no theme frame, a fixed size, a
// tooltip and an accessible name. Hovering is followed through the pointer
// (see CustomButton).
#include "Controls/CustomButton.h"

class AddressBarCustomButton : public CustomButton
{
public:
    AddressBarCustomButton(const char* name, const char* label, std::unique_ptr<CustomButtonCell> cell,
                           int width, int height);
};
