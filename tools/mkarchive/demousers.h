#pragma once

#include <QtGlobal>

#include <array>

namespace vardomel::mkarchive {

// The demo archive's users. The README quotes this list; keep it the one place where the
// demo logins and passwords are written down.
struct DemoUser
{
    qint32 employeeId;
    const char* login; // as stored: upper case
    const char* password;
    qint32 category; // UserCategory
    qint32 departmentId;
    const char* shortName;
    const char* fullName;
    const char* position;
};

inline constexpr qint32 kDemoDomainId = 101;
inline constexpr qint32 kDemoSalesDepartmentId = 201;
inline constexpr qint32 kDemoAccountsDepartmentId = 301;

// clang-format off
inline constexpr std::array<DemoUser, 3> kDemoUsers = {{
    {101, "MANAGER", "keller1", 1301, 11,  "M. Keller", "Martin Keller", "Domain manager"},
    {201, "ANNA",    "berg2",   1302, 201, "A. Berg",   "Anna Berg",     "Sales lead"},
    {301, "PETER",   "novak3",  1303, 301, "P. Novak",  "Peter Novak",   "Accountant"},
}};
// clang-format on

// An employee of the demo domain without a login.
inline constexpr qint32 kDemoEmployeeWithoutLoginId = 401;

} // namespace vardomel::mkarchive
