#pragma once
// expat, which reads the WebDAV servers' folder listings: loaded the first time a backup needs it
// on the desktop (NetworkLibraries.cpp), linked in the browser build (web/ExpatLinked.cpp).

#include <expat.h>

#include <string>

namespace steplog::savedgames {

struct ExpatLibrary {
    decltype(&::XML_ParserCreateNS) ParserCreateNS;
    decltype(&::XML_SetUserData) SetUserData;
    decltype(&::XML_SetElementHandler) SetElementHandler;
    decltype(&::XML_SetCharacterDataHandler) SetCharacterDataHandler;
    decltype(&::XML_Parse) Parse;
    decltype(&::XML_ParserFree) ParserFree;
};

// nullptr, with the reason in `why`, when expat cannot be loaded.
const ExpatLibrary* Expat(std::string* why = nullptr);

}  // namespace steplog::savedgames
