/*
 * Answers the framework's questions about one type from data that the provider put into the record
 * beforehand. Members, the content property, and the item and key types are kept as names and
 * resolved through the provider on each request, so its caches decide which object comes back.
 * Creating and filling instances is passed on to stored functions, and whether such a function is
 * present also answers the matching yes-or-no question. Text becomes a value in CreateFromString,
 * which for enumerations splits at commas and lets EnumPartValue read each part.
 */
#include "typeinfo/XamlUserType.h"

#include "typeinfo/TypeInitializers.h"
#include "typeinfo/XamlTypeInfoProvider.h"

#include <array>
#include <string_view>
#include <variant>

namespace Velt::Desktop::Velt_Desktop_XamlTypeInfo {

using Windows::Foundation::ArgumentException;
using Windows::Foundation::DuplicateKeyException;
using Windows::Foundation::IInspectable;
using Windows::Foundation::InvalidCastException;
using Windows::Foundation::IPropertyValue;
using Windows::Foundation::NullKeyException;
using Windows::Foundation::NullReferenceException;
using Windows::Foundation::OverflowException;
using Windows::Foundation::try_as;
using Windows::Foundation::TypeName;
using Windows::UI::Xaml::Markup::IXamlMember;
using Windows::UI::Xaml::Markup::IXamlType;

namespace {

// White space around a part of an enumeration text: the ASCII controls tab to carriage return and
// the space, and beyond ASCII, in UTF-8, next line, no-break space, the ogham space mark, the
// spaces U+2000 to U+200A, the line and paragraph separators, and the narrow no-break, medium
// mathematical and ideographic spaces.
constexpr std::array<std::string_view, 19> WideWhiteSpace = {
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81",
    "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86",
    "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
    "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80",
};

// Takes an unsigned char so that bytes from 0x80 up do not turn negative in the comparison. The
// range covers the codes 9 to 13.
bool IsAsciiWhiteSpace(unsigned char c) noexcept {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The length of the white space character at the start (or the end) of `text`, 0 when there is
// none. Most text is ASCII at its ends, which one byte decides.
std::size_t WhiteSpaceAt(std::string_view text, bool atEnd) noexcept {
    if (text.empty())
        return 0;
    auto const byte = static_cast<unsigned char>(atEnd ? text.back() : text.front());
    if (byte < 0x80)
        return IsAsciiWhiteSpace(byte) ? 1 : 0;
    // Whole sequences are compared, not just the end byte. Text ending in C3 A9 keeps its last
    // character, although the paragraph separator E2 80 A9 ends in the same byte.
    for (auto space : WideWhiteSpace)
        if (atEnd ? text.ends_with(space) : text.starts_with(space))
            return space.size();
    return 0;
}

// Only moves the ends of the view, so the result points into the caller's text and must not
// outlive it. Text made up of white space alone comes out empty.
std::string_view Trim(std::string_view text) noexcept {
    while (auto const n = WhiteSpaceAt(text, false))
        text.remove_prefix(n);
    while (auto const n = WhiteSpaceAt(text, true))
        text.remove_suffix(n);
    return text;
}

// A stored enumeration value as a 32-bit integer: null is 0, an enumeration or integer is its
// number, text is read as a part of the input is. Anything else has no such number.
std::int32_t EnumValueToInt32(std::shared_ptr<IInspectable> const& value) {
    if (!value)
        return 0;
    auto const boxed = try_as<IPropertyValue>(value);
    if (!boxed)
        throw InvalidCastException();
    auto const scalar = boxed->GetScalar();
    // Signed and unsigned numbers arrive as separate 64-bit alternatives and are checked before
    // narrowing. 2147483647 passes, while 2147483648 is an overflow and does not wrap to a
    // negative number.
    if (auto const* i = std::get_if<std::int64_t>(&scalar)) {
        if (*i < std::numeric_limits<std::int32_t>::min() ||
            *i > std::numeric_limits<std::int32_t>::max())
            throw OverflowException();
        return static_cast<std::int32_t>(*i);
    }
    if (auto const* u = std::get_if<std::uint64_t>(&scalar)) {
        // An unsigned value cannot be too small, so only the upper limit is tested.
        if (*u > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
            throw OverflowException();
        return static_cast<std::int32_t>(*u);
    }
    if (auto const* text = std::get_if<std::string>(&scalar)) {
        std::int32_t number = 0;
        switch (ValueConversion::ParseDecimalInt32(*text, number)) {
        case ValueConversion::ParseResult::Number:
            return number;
        case ValueConversion::ParseResult::Overflow:
            throw OverflowException();
        case ValueConversion::ParseResult::NotANumber:
            break;
        }
    }
    // Reached by text that is not a number and by any other kind of scalar.
    throw InvalidCastException();
}

} // namespace

XamlUserType::XamlUserType(std::shared_ptr<XamlTypeInfoProvider> const& provider,
                           std::string fullName, TypeName fullType,
                           std::shared_ptr<IXamlType> baseType)
    : XamlSystemBaseType(std::move(fullName), fullType), _provider(provider),
      _baseType(std::move(baseType)) {}

// Returns a strong pointer, so the provider cannot go away during the call made through it.
std::shared_ptr<XamlTypeInfoProvider> XamlUserType::Provider() const {
    auto provider = _provider.lock();
    if (!provider)
        throw NullReferenceException();
    return provider;
}

std::shared_ptr<IXamlType> XamlUserType::BaseType() {
    return _baseType;
}

// Yields null when no content property name was set, because the provider answers an empty name
// with null.
std::shared_ptr<IXamlMember> XamlUserType::ContentProperty() {
    return Provider()->GetMemberByLongName(_contentPropertyName);
}

std::shared_ptr<IXamlMember> XamlUserType::GetMember(std::string const& name) {
    // A record without members answers here and in the next test without needing its provider.
    if (!_memberNames)
        return nullptr;
    auto const found = _memberNames->find(name);
    if (found == _memberNames->end())
        return nullptr;
    return Provider()->GetMemberByLongName(found->second);
}

bool XamlUserType::IsArray() {
    return _isArray;
}

bool XamlUserType::IsCollection() {
    return static_cast<bool>(_collectionAdd);
}

bool XamlUserType::IsConstructible() {
    return static_cast<bool>(_activator);
}

bool XamlUserType::IsDictionary() {
    return static_cast<bool>(_dictionaryAdd);
}

bool XamlUserType::IsMarkupExtension() {
    return _isMarkupExtension;
}

bool XamlUserType::IsBindable() {
    return _isBindable;
}

// The item type, like the key type, is null unless its name was set, and it is looked up anew on
// each call.
std::shared_ptr<IXamlType> XamlUserType::ItemType() {
    return Provider()->GetXamlTypeByName(_itemTypeName);
}

std::shared_ptr<IXamlType> XamlUserType::KeyType() {
    return Provider()->GetXamlTypeByName(_keyTypeName);
}

std::shared_ptr<IInspectable> XamlUserType::ActivateInstance() {
    if (!_activator)
        throw NullReferenceException();
    return _activator();
}

void XamlUserType::AddToMap(std::shared_ptr<IInspectable> const& instance,
                            std::shared_ptr<IInspectable> const& key,
                            std::shared_ptr<IInspectable> const& item) {
    if (!_dictionaryAdd)
        throw NullReferenceException();
    _dictionaryAdd(instance, key, item);
}

void XamlUserType::AddToVector(std::shared_ptr<IInspectable> const& instance,
                               std::shared_ptr<IInspectable> const& item) {
    if (!_collectionAdd)
        throw NullReferenceException();
    _collectionAdd(instance, item);
}

// Needs neither the provider nor an activator: the underlying type alone is handed to the
// process-wide initializers.
void XamlUserType::RunInitializer() {
    TypeInitializers::ForProcess().Run(UnderlyingType());
}

std::shared_ptr<IInspectable> XamlUserType::CreateFromString(std::string const& input) {
    if (_boxedType) {
        // The text is converted before the box function is checked, so unreadable text is reported
        // ahead of a missing function.
        auto const value = _boxedType->CreateFromString(input);
        if (!_boxInstance)
            throw NullReferenceException();
        return _boxInstance(value);
    }
    // Errors from this function leave unchanged; only the enumeration path below turns them into
    // an argument error.
    if (_createFromStringMethod)
        return _createFromStringMethod(input);
    if (!_enumValues)
        throw ArgumentException(input, FullName());

    // Collects the bits of all parts. With a name Read stored as 1, the input "Read, 4" gives 1 |
    // 4 = 5.
    std::int32_t value = 0;
    std::string_view rest = input;
    for (;;) {
        auto const comma = rest.find(',');
        // Without a comma, find returns npos and substr takes all that is left, so a single value
        // needs no special case.
        auto const part = rest.substr(0, comma);
        try {
            // Overflow and cast errors from one part are replaced below by an error that carries
            // the whole input, so the caller sees the full text and not just the part.
            value |= EnumPartValue(part);
        } catch (Windows::Foundation::Exception const&) {
            throw ArgumentException(input, FullName());
        }
        // Must come before the prefix is removed, since npos + 1 wraps round to 0 and the loop
        // would read the same part for ever.
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    return Windows::Foundation::box(value);
}

// Tries an exact name, then a decimal number, then a name regardless of case. An entry whose name
// looks like a number therefore wins over that number. Called only once _enumValues is known to be
// set.
std::int32_t XamlUserType::EnumPartValue(std::string_view part) const {
    auto const trimmed = Trim(part);
    auto const exact = _enumValues->index.find(std::string(trimmed));
    if (exact != _enumValues->index.end())
        return EnumValueToInt32(_enumValues->entries[exact->second].second);

    std::int32_t number = 0;
    switch (ValueConversion::ParseDecimalInt32(trimmed, number)) {
    case ValueConversion::ParseResult::Number:
        return number;
    case ValueConversion::ParseResult::Overflow:
        // Ends the search at once: digits too large for 32 bits are an error and are not tried as
        // a name.
        throw OverflowException();
    case ValueConversion::ParseResult::NotANumber:
        break;
    }

    // Goes through the entries and not the index, whose order is unspecified. If Red and RED were
    // added in that order, "red" takes the value of Red.
    for (auto const& [name, stored] : _enumValues->entries)
        if (ValueConversion::EqualsIgnoringCase(name, trimmed))
            return EnumValueToInt32(stored);
    // Text that is neither a name nor a number adds nothing.
    return 0;
}

bool XamlUserType::IsReturnTypeStub() {
    return _isReturnTypeStub;
}

bool XamlUserType::IsLocalType() {
    return _isLocalType;
}

std::shared_ptr<IXamlType> XamlUserType::BoxedType() {
    return _boxedType;
}

void XamlUserType::AddMemberName(std::string const& shortName) {
    // Created on the first name, so a record without members holds no map at all.
    if (!_memberNames)
        _memberNames.emplace();
    if (!_memberNames->try_emplace(shortName, FullName() + "." + shortName).second)
        throw DuplicateKeyException(shortName);
}

void XamlUserType::AddEnumValue(std::optional<std::string> const& name,
                                std::shared_ptr<IInspectable> value) {
    // Comes before the checks, so even a failed call makes CreateFromString read its input as
    // enumeration text from then on.
    if (!_enumValues)
        _enumValues.emplace();
    if (!name)
        throw NullKeyException();
    // The current size is the position the new entry is about to get: 0 for the first name, 1 for
    // the second. The index has to accept the name before the entry is appended, so that a
    // duplicate leaves the list as it was.
    if (!_enumValues->index.try_emplace(*name, _enumValues->entries.size()).second)
        throw DuplicateKeyException(*name);
    _enumValues->entries.emplace_back(*name, std::move(value));
}

} // namespace Velt::Desktop::Velt_Desktop_XamlTypeInfo
