/*
 * Switches LC_NUMERIC to the first German locale name the system accepts and records success in
 * m_active; the destructor restores "C" in every case.
 */
#include "support/DecimalCommaLocale.h"

#include <clocale>
#include <initializer_list>

namespace test
{

DecimalCommaLocale::DecimalCommaLocale()
{
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8"})
    {
        if (std::setlocale(LC_NUMERIC, name))
        {
            m_active = true;
            return;
        }
    }
}

DecimalCommaLocale::~DecimalCommaLocale()
{
    std::setlocale(LC_NUMERIC, "C");
}

} // namespace test
