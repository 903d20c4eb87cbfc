/*
 * Looks up the cursor named "default" when a controller is constructed.
 */
#include "Controls/CustomViewController.h"

CustomViewController::CustomViewController() : m_regularArrowCursor(Gdk::Cursor::create("default")) {}

CustomViewController::~CustomViewController() = default;
