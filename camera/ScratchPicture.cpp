/*
 * Holds one picture in a slot with its file's path and stat fingerprint, and hands it out only if
 * a fresh stat gives the same fingerprint. Both methods stat before locking, so the mutex is never
 * held over disk access.
 */
#include "ScratchPicture.h"

#include <QFile>

#include <sys/stat.h>

bool ScratchPicture::IdentityOf(const QString &path, Identity *identity)
{
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    *identity = {st.st_dev, st.st_ino, st.st_size, (long long)(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
    return true;
}

void ScratchPicture::Keep(const QString &path, CamImageHolder picture)
{
    Identity identity;
    const bool known = IdentityOf(path, &identity);
    if (!known)
        picture.reset();
    std::lock_guard lock(m_mutex);
    // A file that cannot be identified leaves an empty path, which Take never matches.
    m_path = known ? path : QString();
    m_identity = identity;
    std::swap(m_picture, picture); // the earlier one is released outside the lock
}

CamImageHolder ScratchPicture::Take(const QString &path)
{
    Identity now;
    const bool present = IdentityOf(path, &now);
    CamImageHolder picture;
    bool same = false;
    {
        std::lock_guard lock(m_mutex);
        // A request for another path leaves the slot untouched.
        if (path.isEmpty() || path != m_path)
            return {};
        same = present && now == m_identity;
        m_path.clear();
        picture = std::move(m_picture);
    }
    if (!same)
        picture.reset(); // released outside the lock
    return picture;
}
