// Preloaded (LD_PRELOAD) into a program that sets no locale of its own, such as the
// renderer, this puts the process into a German locale (decimal comma) before main, both
// C's and C++'s, as a host built on Qt or GTK leaves its process. Without the locale it
// stops the program, so that no test passes in the C locale believing it ran in German.

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale>

__attribute__ ((constructor)) static void useCommaLocale()
{
    if (std::setlocale (LC_ALL, "de_DE.UTF-8") == nullptr)
    {
        std::fputs ("comma-locale preload: de_DE.UTF-8 is not available (scripts/install-deps.sh makes it)\n", stderr);
        std::_Exit (70);
    }

    std::locale::global (std::locale ("de_DE.UTF-8"));
}
