// expat in the browser build: linked with the app, so always there.
#include "platform/devices/savedgames/ExpatLibrary.h"

namespace steplog::savedgames {

const ExpatLibrary* Expat(std::string*) {
    static const ExpatLibrary table{
        &::XML_ParserCreateNS,          &::XML_SetUserData, &::XML_SetElementHandler,
        &::XML_SetCharacterDataHandler, &::XML_Parse,       &::XML_ParserFree};
    return &table;
}

}  // namespace steplog::savedgames
