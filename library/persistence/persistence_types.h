#pragma once
// The value types a persistent variable can have, and the authored definition of a data model.

#include <string>
#include <vector>

namespace corvane {

// Stored as its integer value in definitions. Enumerations are Int variables.
enum class Types { Int = 0, Float = 1, Bool = 2, String = 3 };

// "int", "float", "bool", "string". Throws std::out_of_range for any other value.
const char* TypeWord(Types type);

// One persistent value. `name` (upper camel case) is the key after the model's prefix and the
// name of its property. The default is text: an integer literal, a decimal literal, true or
// false in any letter case, or the text itself.
struct Variable {
    Types type = Types::Int;
    std::string name;
    std::string defaultValue;
};

// The authored definition of one data model.
struct PersistenceDataModel {
    std::string outputFilePath = "_Game/Scripts/Persistence/DataModel";
    std::string storeKeyPrefix;
    bool generateDebugOptions = true;
    std::vector<std::string> qualifiedInheritences;
    std::vector<Variable> variables;  // the order of load, save and clear
};

// Every data model can be cleared back to its defaults.
class IDataModel {
public:
    virtual ~IDataModel() = default;
    virtual void Clear() = 0;
};

// Fired by the game controller at every level start: every data model saves and commits.
struct SaveDataSignal {};
// Declared and answered, fired by nobody: every data model clears.
struct ClearDataSignal {};

}  // namespace corvane
