#pragma once

// Puts the whole process in a German locale, whose numbers have a decimal comma, the way a
// host built on Qt or GTK leaves its process for the plugins it loads: the C locale
// (setlocale) and the C++ global locale both. Restores both when it goes.

#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <string>

namespace test
{
    class CommaLocale
    {
    public:
        static constexpr const char* name = "de_DE.UTF-8";

        CommaLocale()
            : previousC (std::setlocale (LC_ALL, nullptr)),
              previousCpp (std::locale())
        {
            if (std::setlocale (LC_ALL, name) == nullptr)
                return;

            std::locale::global (std::locale (name));
            active = std::localeconv()->decimal_point[0] == ',';
        }

        ~CommaLocale()
        {
            std::locale::global (previousCpp);
            std::setlocale (LC_ALL, previousC.c_str());
        }

        /** False when the machine lacks the locale: a test must not pass in the C locale
            believing it ran in the German one. */
        bool isActive() const { return active; }

        static std::string missingMessage()
        {
            return std::string (name) + " is not available on this machine; scripts/install-deps.sh makes it";
        }

    private:
        std::string previousC;
        std::locale previousCpp;
        bool active = false;
    };
}

#define VOZ_ASSERT_COMMA_LOCALE(locale) ASSERT_TRUE ((locale).isActive()) << test::CommaLocale::missingMessage()
