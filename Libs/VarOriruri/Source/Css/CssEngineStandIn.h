#pragma once
// STAND-IN, until the style sheet engine is built: engine start-up loads the
// default style sheet "css/ua-html.css" and shut-down frees the style-sheet
// cache. This one reads nothing; it only notes the state. The style sheet
// engine's own unit replaces this file and its .cpp.
class CCssEngine
{
public:
    static void Init();
    static void Term();
    static bool HasDefaultStyleSheet();
};
