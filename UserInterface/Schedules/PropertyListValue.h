#pragma once
// A value of a property list: an integer, a string, an array or a dictionary
// (keys in the order they were written or read).
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

class PropertyListValue
{
public:
    using Array = std::vector<PropertyListValue>;
    using Dictionary = std::vector<std::pair<std::string, PropertyListValue>>;

    PropertyListValue() : m_value(Dictionary{}) {}
    PropertyListValue(int64_t number) : m_value(number) {}
    PropertyListValue(int number) : m_value(int64_t{number}) {}
    PropertyListValue(std::string text) : m_value(std::move(text)) {}
    PropertyListValue(const char* text) : m_value(std::string(text)) {}
    PropertyListValue(Array array) : m_value(std::move(array)) {}
    PropertyListValue(Dictionary dictionary) : m_value(std::move(dictionary)) {}

    const int64_t* GetNumber() const { return std::get_if<int64_t>(&m_value); }
    const std::string* GetString() const { return std::get_if<std::string>(&m_value); }
    const Array* GetArray() const { return std::get_if<Array>(&m_value); }
    const Dictionary* GetDictionary() const { return std::get_if<Dictionary>(&m_value); }

    // The entry of a dictionary, or null (also for any other kind of value).
    const PropertyListValue* Find(std::string_view key) const
    {
        if (const Dictionary* const dictionary = GetDictionary())
            for (const auto& [name, value] : *dictionary)
                if (name == key)
                    return &value;
        return nullptr;
    }

    bool operator==(const PropertyListValue&) const = default;

private:
    std::variant<int64_t, std::string, Array, Dictionary> m_value;
};
