/*
 * Checks that an error built from an enum case keeps that case and joins its sentence and detail
 * into what().
 */
#include <gtest/gtest.h>

#include "platform/base/error.hpp"

namespace sample {
enum class Issue { unreadable, full };
std::string message(Issue i) {
    switch (i) {
        case Issue::unreadable: return "Le fichier est illisible : ";
        case Issue::full: return "Le disque est plein.";
    }
    return {};
}
}  // namespace sample

TEST(Error, CarriesCaseAndFrenchSentenceWithDetail) {
    try {
        throw brindlery::Error<sample::Issue>(sample::Issue::unreadable, "fin inattendue");
    } catch (const std::exception& e) {
        // The cast to a reference throws if the concrete type was lost, so a plain exception would
        // fail the test here.
        auto& err = dynamic_cast<const brindlery::Error<sample::Issue>&>(e);
        EXPECT_EQ(err.code(), sample::Issue::unreadable);
        EXPECT_STREQ(e.what(), "Le fichier est illisible : fin inattendue");
    }
    EXPECT_STREQ(brindlery::Error<sample::Issue>(sample::Issue::full).what(), "Le disque est plein.");
}
