#pragma once
// A type-erased value that can be compared with another of its kind. Reactions keyed by a value
// (on-change, task identity) keep the last one seen and compare it with the next render's.

#include <memory>
#include <typeinfo>
#include <utility>

namespace brindlery::ui {

class AnyValue {
public:
    AnyValue() = default;

    template <class T>
    static AnyValue of(T value) {
        AnyValue v;
        v.box_ = std::make_shared<const Box<T>>(std::move(value));
        return v;
    }

    bool empty() const noexcept { return box_ == nullptr; }

    // Values of different types are never equal; two empty values are.
    bool operator==(const AnyValue& other) const {
        if (!box_ || !other.box_) return box_ == other.box_;
        return box_->type() == other.box_->type() && box_->equals(*other.box_);
    }

    template <class T>
    const T* get() const {
        if (!box_ || box_->type() != typeid(T)) return nullptr;
        return &static_cast<const Box<T>&>(*box_).value;
    }

private:
    struct Base {
        virtual ~Base() = default;
        virtual const std::type_info& type() const noexcept = 0;
        virtual bool equals(const Base& other) const = 0;
    };
    template <class T>
    struct Box final : Base {
        explicit Box(T v) : value(std::move(v)) {}
        const std::type_info& type() const noexcept override { return typeid(T); }
        bool equals(const Base& other) const override {
            return value == static_cast<const Box<T>&>(other).value;
        }
        T value;
    };
    std::shared_ptr<const Base> box_;
};

}  // namespace brindlery::ui
