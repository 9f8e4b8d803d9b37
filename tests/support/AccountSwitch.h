#pragma once
// Two unprivileged accounts of no one on this machine, a teacher and a student who share a class
// group, and becoming one of them (which needs root), for the tests of what one account can do to
// another's files and for the helper programs they run.
#include <cstdlib>
#include <grp.h>
#include <unistd.h>

namespace other_accounts {

constexpr uid_t kTeacher = 64990;
constexpr uid_t kStudent = 65534; // nobody
constexpr gid_t kClass = 64991;   // the group of a folder the class shares

// Becomes the account (its own group, and the class group beside it when asked): false when not.
inline bool become(uid_t account, bool inClass)
{
    const gid_t groups[] = {kClass};
    return ::setgroups(inClass ? 1 : 0, inClass ? groups : nullptr) == 0 && ::setresgid(account, account, account) == 0
           && ::setresuid(account, account, account) == 0;
}

// For a helper program: the account its caller named in OV_CHILD_UID (in the class group when
// OV_CHILD_CLASS is set); true when none was named.
inline bool becomeNamedAccount()
{
    const char *account = std::getenv("OV_CHILD_UID");
    return !account || become(uid_t(std::strtoul(account, nullptr, 10)), std::getenv("OV_CHILD_CLASS") != nullptr);
}

} // namespace other_accounts
