// A share that does not answer: a FUSE file system whose server never replies, so that every look
// at a path under it (stat, open, mkdir) waits until the share is let go. Mounting needs the right
// to (root, /dev/fuse); montado() is false where it is missing and the test skips.
#pragma once

#include <QDir>
#include <QString>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <atomic>
#include <string>

class ShareSemResposta {
public:
    explicit ShareSemResposta(const QString& ponto) : m_ponto(ponto.toStdString())
    {
        QDir().mkpath(ponto);
        m_fd = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (m_fd < 0)
            return;
        const std::string opcoes = "fd=" + std::to_string(m_fd) + ",rootmode=40000,user_id=0,group_id=0";
        m_montado = ::mount("quoral-share", m_ponto.c_str(), "fuse", MS_NOSUID | MS_NODEV, opcoes.c_str()) == 0;
    }
    ~ShareSemResposta()
    {
        soltar();
        if (m_montado)
            ::umount2(m_ponto.c_str(), MNT_DETACH);
    }
    ShareSemResposta(const ShareSemResposta&) = delete;
    ShareSemResposta& operator=(const ShareSemResposta&) = delete;

    bool montado() const { return m_montado; }
    // The server goes away: every wait under the share ends with an error.
    void soltar()
    {
        if (int fd = m_fd.exchange(-1); fd >= 0)
            ::close(fd);
    }

private:
    std::string m_ponto;
    std::atomic<int> m_fd{-1};
    bool m_montado = false;
};
