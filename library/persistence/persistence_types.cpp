/*
 * Turns a value type into its lower-case word.
 */
#include "library/persistence/persistence_types.h"

#include <stdexcept>
#include <string>

namespace corvane {

const char* TypeWord(Types type) {
    switch (type) {
        case Types::Int:
            return "int";
        case Types::Float:
            return "float";
        case Types::Bool:
            return "bool";
        case Types::String:
            return "string";
    }
    // Reached only by a number cast to the enumeration, such as 7, which the message then shows.
    throw std::out_of_range("Unknown variable type " + std::to_string(static_cast<int>(type)));
}

}  // namespace corvane
