#include "config_value.h"

#include <limits>
#include <stdexcept>
#include <utility>
#include <variant>

struct ConfigValue::Data {
    ConfigKind kind;
    std::variant<bool, ConfigInteger, double, std::string, Sequence, Mapping> payload;
};

namespace {

[[noreturn]] void wrong_kind(const char* accessor) {
    throw std::logic_error(std::string("ConfigValue::") + accessor + " called on a value of another kind");
}

} // namespace

ConfigInteger ConfigInteger::from(std::int64_t value) {
    return ConfigInteger{value, static_cast<double>(value), std::to_string(value)};
}

ConfigInteger ConfigInteger::from_magnitude(bool negative, std::uint64_t magnitude, bool overflow,
                                            double approximate, std::string written) {
    ConfigInteger result;
    result.written = std::move(written);
    result.approximate = approximate;
    constexpr auto max_positive = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (overflow || magnitude > max_positive + (negative ? 1 : 0)) {
        return result;
    }
    if (negative) {
        result.exact = magnitude == max_positive + 1 ? std::numeric_limits<std::int64_t>::min()
                                                     : -static_cast<std::int64_t>(magnitude);
    } else {
        result.exact = static_cast<std::int64_t>(magnitude);
    }
    return result;
}

std::string ConfigInteger::to_string() const {
    return exact ? std::to_string(*exact) : written;
}

ConfigValue::ConfigValue() = default;

ConfigValue::ConfigValue(std::shared_ptr<const Data> data) : data_(std::move(data)) {}

ConfigValue ConfigValue::boolean(bool value) {
    return ConfigValue(std::make_shared<const Data>(Data{ConfigKind::boolean, value}));
}

ConfigValue ConfigValue::integer(ConfigInteger value) {
    return ConfigValue(std::make_shared<const Data>(Data{ConfigKind::integer, std::move(value)}));
}

ConfigValue ConfigValue::integer(std::int64_t value) {
    return integer(ConfigInteger::from(value));
}

ConfigValue ConfigValue::real(double value) {
    return ConfigValue(std::make_shared<const Data>(Data{ConfigKind::real, value}));
}

ConfigValue ConfigValue::text(std::string value) {
    return ConfigValue(std::make_shared<const Data>(Data{ConfigKind::text, std::move(value)}));
}

ConfigValue ConfigValue::timestamp(std::string written) {
    return ConfigValue(std::make_shared<const Data>(Data{ConfigKind::timestamp, std::move(written)}));
}

ConfigValue ConfigValue::binary(std::string bytes) {
    return ConfigValue(std::make_shared<const Data>(Data{ConfigKind::binary, std::move(bytes)}));
}

ConfigValue ConfigValue::sequence(Sequence items) {
    return ConfigValue(std::make_shared<const Data>(Data{ConfigKind::sequence, std::move(items)}));
}

ConfigValue ConfigValue::mapping(Mapping entries) {
    return ConfigValue(std::make_shared<const Data>(Data{ConfigKind::mapping, std::move(entries)}));
}

ConfigValue ConfigValue::set(Mapping entries) {
    return ConfigValue(std::make_shared<const Data>(Data{ConfigKind::set, std::move(entries)}));
}

ConfigValue ConfigValue::omap(Sequence items) {
    return ConfigValue(std::make_shared<const Data>(Data{ConfigKind::omap, std::move(items)}));
}

ConfigValue ConfigValue::pairs(Sequence items) {
    return ConfigValue(std::make_shared<const Data>(Data{ConfigKind::pairs, std::move(items)}));
}

ConfigKind ConfigValue::kind() const {
    return data_ ? data_->kind : ConfigKind::null;
}

bool ConfigValue::as_bool() const {
    if (kind() != ConfigKind::boolean) {
        wrong_kind("as_bool");
    }
    return std::get<bool>(data_->payload);
}

const ConfigInteger& ConfigValue::as_integer() const {
    if (kind() != ConfigKind::integer) {
        wrong_kind("as_integer");
    }
    return std::get<ConfigInteger>(data_->payload);
}

double ConfigValue::as_real() const {
    if (kind() != ConfigKind::real) {
        wrong_kind("as_real");
    }
    return std::get<double>(data_->payload);
}

const std::string& ConfigValue::as_text() const {
    if (!data_ || !std::holds_alternative<std::string>(data_->payload)) {
        wrong_kind("as_text");
    }
    return std::get<std::string>(data_->payload);
}

const ConfigValue::Sequence& ConfigValue::items() const {
    if (!data_ || !std::holds_alternative<Sequence>(data_->payload)) {
        wrong_kind("items");
    }
    return std::get<Sequence>(data_->payload);
}

const ConfigValue::Mapping& ConfigValue::entries() const {
    if (!data_ || !std::holds_alternative<Mapping>(data_->payload)) {
        wrong_kind("entries");
    }
    return std::get<Mapping>(data_->payload);
}

const ConfigValue* ConfigValue::find(std::string_view key) const {
    if (kind() != ConfigKind::mapping) {
        return nullptr;
    }
    for (const Entry& entry : entries()) {
        if (entry.key.is(ConfigKind::text) && entry.key.as_text() == key) {
            return &entry.value;
        }
    }
    return nullptr;
}

bool ConfigValue::truthy() const {
    switch (kind()) {
    case ConfigKind::null:
        return false;
    case ConfigKind::boolean:
        return as_bool();
    case ConfigKind::integer:
        // A value outside 64 bits is never zero.
        return !as_integer().exact || *as_integer().exact != 0;
    case ConfigKind::real:
        return as_real() != 0.0; // NaN counts as true
    case ConfigKind::text:
        return !as_text().empty();
    case ConfigKind::sequence:
        return !items().empty();
    case ConfigKind::mapping:
        return !entries().empty();
    case ConfigKind::timestamp:
    case ConfigKind::binary:
    case ConfigKind::set:
    case ConfigKind::omap:
    case ConfigKind::pairs:
        break;
    }
    return true;
}
