#pragma once
// Values and stores inherited down the tree. A node can override them for its subtree; the
// override also reaches every presentation hung on that node or below it.
//
// Stores are held by address: the application owns them and keeps them alive longer than any window.

#include <functional>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>

#include "ui/style.hpp"

namespace brindlery::ui {

struct Environment {
    std::string locale = "fr_CH";
    ColorScheme systemColorScheme = ColorScheme::light;
    std::optional<ColorScheme> preferredColorScheme;  // forced by the application, wins when set
    std::optional<Color> tint;
    std::optional<Color> foreground;
    bool reduceMotion = false;
    bool voiceOver = false;
    DynamicTypeSize textSize = DynamicTypeSize::large;
    ScenePhase scenePhase = ScenePhase::active;

    // Set by the window: the dismiss action closes the presentation the reader is in (nothing at the
    // root); the others go to the window's event log or the system.
    std::function<void()> dismiss;
    std::function<void(const std::string& url)> openURL;
    std::function<void(Haptic)> haptic;
    std::function<void(const std::string& text)> announce;

    ColorScheme colorScheme() const { return preferredColorScheme.value_or(systemColorScheme); }

    template <class T>
    void set(T& store) { stores_[std::type_index(typeid(T))] = &store; }

    // Null when no ancestor provided the store.
    template <class T>
    T* find() const {
        auto it = stores_.find(std::type_index(typeid(T)));
        return it == stores_.end() ? nullptr : static_cast<T*>(it->second);
    }

private:
    std::unordered_map<std::type_index, void*> stores_;
};

}  // namespace brindlery::ui
