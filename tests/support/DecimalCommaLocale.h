#pragma once

namespace test
{

/// Switches LC_NUMERIC to a locale that writes numbers with a decimal comma
/// (de_DE.UTF-8) for the object's lifetime and back to "C" afterwards. Tests check
/// `isActive()` and skip when the machine lacks the locale.
class DecimalCommaLocale
{
public:
    DecimalCommaLocale();
    ~DecimalCommaLocale();
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    bool isActive() const { return m_active; }

private:
    bool m_active = false;
};

} // namespace test
