#pragma once
// Two-way access to a value someone else owns. A binding is a pair of closures, so it can stand for
// a view's member, a store's published field, an element of a list or a computed rule whose setter
// does something other than storing (for example refuse a change).

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace brindlery::ui {

template <class T>
class Binding {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(T)>;

    Binding() = default;
    Binding(Getter get, Setter set) : get_(std::move(get)), set_(std::move(set)) {}

    // The referenced object must outlive every render that uses the binding (a view member, a store).
    static Binding to(T& slot) {
        return Binding([&slot] { return slot; }, [&slot](T v) { slot = std::move(v); });
    }
    static Binding constant(T value) {
        return Binding([value] { return value; }, [](T) {});
    }

    T get() const { return get_(); }
    void set(T value) const { set_(std::move(value)); }
    explicit operator bool() const { return static_cast<bool>(get_); }

    // A binding to a part of this value, written back through this binding.
    template <class Part, class Get, class Put>
    Binding<Part> project(Get getPart, Put putPart) const {
        auto self = *this;
        return Binding<Part>([self, getPart] { return getPart(self.get()); },
                             [self, putPart](Part p) {
                                 T whole = self.get();
                                 putPart(whole, std::move(p));
                                 self.set(std::move(whole));
                             });
    }

private:
    Getter get_;
    Setter set_;
};

// A binding to whether an optional holds a value; writing false clears it, writing true does nothing
// (there is nothing to invent), which is how an item presentation is dismissed.
template <class T>
Binding<bool> isPresent(Binding<std::optional<T>> item) {
    return Binding<bool>([item] { return item.get().has_value(); },
                         [item](bool on) { if (!on) item.set(std::nullopt); });
}

// Text over an optional string: empty text stands for absent.
inline Binding<std::string> optionalText(Binding<std::optional<std::string>> field) {
    return Binding<std::string>([field] { return field.get().value_or(std::string{}); },
                                [field](std::string v) {
                                    if (v.empty()) field.set(std::nullopt);
                                    else field.set(std::move(v));
                                });
}

}  // namespace brindlery::ui
