#include "PlatformDependent/Linux/Clipboard.h"

#include <SDL2/SDL.h>

#include "Runtime/Utilities/LogAssert.h"

std::string GetCopyBuffer()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return std::string();
    char* text = SDL_GetClipboardText();
    std::string result = text != nullptr ? text : "";
    SDL_free(text);
    return result;
}

void SetCopyBuffer(const std::string& text)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return;
    // The clipboard takes a C string: text past an embedded zero is not kept.
    if (SDL_SetClipboardText(text.c_str()) != 0)
        ErrorString(std::string("Could not set the clipboard: ") + SDL_GetError());
}
