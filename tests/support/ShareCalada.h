// A share that answers some calls and not others: a FUSE file system served from a folder of the
// test (every file and folder of the share is one there, named by its path as a server names it), whose server can be told to stop
// answering the requests a rule picks (a RENAME, every WRITE under a folder, or everything from a
// moment on). A request it does not answer waits until the share comes back (voltar(): the held
// requests are answered, in order, and every later one is) or is let go (soltar(): each waits no
// more and fails). Mounting needs the right to (root, /dev/fuse); montado() is false where it is
// missing and the test skips.
#pragma once

#include <QDir>
#include <QString>

#include <linux/fuse.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The kernel's requests come through m_fd to servir(), on a thread of its own, which records each
// and either holds its bytes or passes it to tratar(); that carries it out in m_fundo and answers
// through responder(). The kernel names files by node number, so m_caminhos and m_ids translate
// numbers to paths and back. File work goes straight to m_fundo: through m_ponto the server would
// wait for itself.
class ShareCalada {
public:
    // A request: its kind (FUSE_RENAME, FUSE_WRITE ...) and the path in the share it names (for a
    // name given with it, that name's path; for a RENAME, the old name's).
    struct Pedido {
        uint32_t opcode;
        std::string caminho;
        uint64_t onde = 0; // for a READ or a WRITE, where in the file
    };
    using Regra = std::function<bool(const Pedido&)>;

    ShareCalada(const QString& ponto, const QString& fundo) : m_ponto(ponto.toStdString()), m_fundo(fundo.toStdString())
    {
        QDir().mkpath(ponto);
        QDir().mkpath(fundo);
        m_caminhos.push_back("");  // node 0: none
        m_caminhos.push_back("");  // node 1: the root
        m_ids[""] = 1;
        // Close-on-exec, or a program the test starts would keep the connection open and the waits
        // would outlast soltar().
        m_fd = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (m_fd < 0)
            return;
        m_acordar = ::eventfd(0, EFD_CLOEXEC);
        const std::string opcoes = "fd=" + std::to_string(m_fd) + ",rootmode=40000,user_id=0,group_id=0,allow_other";
        m_montado = ::mount("quoral-share", m_ponto.c_str(), "fuse", MS_NOSUID | MS_NODEV, opcoes.c_str()) == 0;
        if (!m_montado)
            return;
        m_servidor = std::thread([this] { servir(); });
    }
    // Lets the waiting requests go before it unmounts. MNT_DETACH takes the mount out of the tree
    // at once, even with a file in it still open.
    ~ShareCalada()
    {
        soltar();
        if (m_montado)
            ::umount2(m_ponto.c_str(), MNT_DETACH);
        if (m_acordar >= 0)
            ::close(m_acordar);
    }
    ShareCalada(const ShareCalada&) = delete;
    ShareCalada& operator=(const ShareCalada&) = delete;

    bool montado() const { return m_montado; }

    // From now on the requests `regra` picks are not answered.
    void calar(Regra regra)
    {
        // What is already held stays held. servir() calls the rule with m_m locked, so a rule must
        // not call calar(), voltar(), soltar() or visto(): the mutex is not recursive.
        const std::lock_guard lock(m_m);
        m_regra = std::move(regra);
    }
    // Every request from now on waits.
    void calarTudo()
    {
        calar([](const Pedido&) { return true; });
    }
    // The share answers again: what it held first; `depois`, when given, then picks what it holds
    // from now on (it may answer everything and only look at what is asked).
    void voltar(Regra depois = {})
    {
        // Locked for the whole replay, so a request that arrives meanwhile is dealt with after the
        // held ones.
        const std::lock_guard lock(m_m);
        m_regra = std::move(depois);
        std::vector<std::vector<char>> retidos;
        retidos.swap(m_retidos);
        // These go straight to tratar(), past the new rule, so none is held or recorded a second
        // time. After soltar() they are dropped.
        for (const auto& r : retidos)
            if (m_fd >= 0)
                tratar(r.data(), r.size());
    }
    // The server goes away: every wait under the share ends with an error.
    void soltar()
    {
        // Not joinable when nothing was mounted or soltar() has already run, so the destructor can
        // call it again.
        if (m_servidor.joinable()) {
            m_parar = true;
            const uint64_t um = 1;
            (void)!::write(m_acordar, &um, sizeof um);
            // Joined before m_m is taken, which servir() may need to finish its last request, and
            // before m_fd, which it reads, is closed.
            m_servidor.join();
        }
        const std::lock_guard lock(m_m);
        // Closing the connection makes the kernel abort it, and that is what ends the waits.
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    // How many requests the rule has held so far (answered again or not).
    int retidos() const { return m_nRetidos; }
    // Whether a request of this kind was ever seen for a path ending in `fim`.
    bool visto(uint32_t opcode, const std::string& fim = {}) const
    {
        // `fim` is an end of text, not a whole name: "a.db" also fits "pasta/xa.db", and the empty
        // default fits any path. Paths are those the requests had on arrival, before any later
        // rename, and held requests count too.
        const std::lock_guard lock(m_m);
        for (const Pedido& p : m_vistos)
            if (p.opcode == opcode && p.caminho.size() >= fim.size() &&
                p.caminho.compare(p.caminho.size() - fim.size(), fim.size(), fim) == 0)
                return true;
        return false;
    }

private:
    void servir()
    {
        // The kernel refuses a read whose buffer could not take the largest request; 1 MiB over
        // the minimum leaves room for the 128 KiB of data that the FUSE_INIT reply allows a WRITE.
        std::vector<char> buf(FUSE_MIN_READ_BUFFER + (1 << 20));
        while (!m_parar) {
            pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_acordar, POLLIN, 0}};
            if (::poll(fds, 2, 200) <= 0)
                continue;
            if (fds[1].revents)
                break;
            const ssize_t n = ::read(m_fd, buf.data(), buf.size());
            if (n < 0) {
                // ENOENT means the request was withdrawn before it was read. Errors not listed,
                // such as ENODEV after an unmount, end the loop.
                if (errno == EINTR || errno == EAGAIN || errno == ENOENT)
                    continue;
                break;
            }
            if (n < ssize_t(sizeof(fuse_in_header)))
                continue;
            const std::lock_guard lock(m_m);
            const auto* in = reinterpret_cast<const fuse_in_header*>(buf.data());
            Pedido pedido{in->opcode, caminhoDe(buf.data(), size_t(n))};
            const char* corpo = buf.data() + sizeof(fuse_in_header);
            if (in->opcode == FUSE_READ && size_t(n) >= sizeof(fuse_in_header) + sizeof(fuse_read_in))
                pedido.onde = reinterpret_cast<const fuse_read_in*>(corpo)->offset;
            if (in->opcode == FUSE_WRITE && size_t(n) >= sizeof(fuse_in_header) + sizeof(fuse_write_in))
                pedido.onde = reinterpret_cast<const fuse_write_in*>(corpo)->offset;
            m_vistos.push_back(pedido);
            // Nothing works on the share before FUSE_INIT is answered, and the other three get no
            // reply from tratar(), so holding them would make nobody wait.
            if (m_regra && in->opcode != FUSE_INIT && in->opcode != FUSE_FORGET && in->opcode != FUSE_BATCH_FORGET &&
                in->opcode != FUSE_INTERRUPT && m_regra(pedido)) {
                // A copy, since buf is read into again. As no reply is written, the caller goes on
                // sleeping in the kernel.
                m_retidos.emplace_back(buf.data(), buf.data() + n);
                ++m_nRetidos;
                continue;
            }
            tratar(buf.data(), size_t(n));
        }
    }

    std::string fundo(uint64_t no) const { return m_fundo + "/" + m_caminhos.at(no); }
    // The root's path is empty, so its child is "a.db", not "/a.db"; a child of "pasta" is
    // "pasta/a.db". With one spelling for each path, m_ids finds it again.
    std::string filho(uint64_t no, const char* nome) const
    {
        const std::string& pai = m_caminhos.at(no);
        return pai.empty() ? std::string(nome) : pai + "/" + nome;
    }
    // A number is never reused or dropped, not even on FORGET or a deletion, so a file made again
    // under a deleted name has the old number. With nodes 0 and 1 in place, the first new path
    // gets 2.
    uint64_t idDe(const std::string& caminho)
    {
        if (auto it = m_ids.find(caminho); it != m_ids.end())
            return it->second;
        m_caminhos.push_back(caminho);
        return m_ids[caminho] = m_caminhos.size() - 1;
    }

    // The kinds listed carry a fixed structure of `extra` bytes and then a name ended by a zero
    // byte, with nodeid as its folder; for the rest the path is the node's own. An unknown number
    // gives an empty path here and ESTALE in tratar().
    std::string caminhoDe(const char* req, size_t n) const
    {
        const auto* in = reinterpret_cast<const fuse_in_header*>(req);
        if (in->nodeid >= m_caminhos.size())
            return {};
        const char* corpo = req + sizeof(fuse_in_header);
        size_t extra = 0;
        switch (in->opcode) {
        case FUSE_LOOKUP: case FUSE_UNLINK: case FUSE_RMDIR: extra = 0; break;
        case FUSE_MKDIR: extra = sizeof(fuse_mkdir_in); break;
        case FUSE_CREATE: extra = sizeof(fuse_create_in); break;
        case FUSE_RENAME: extra = sizeof(fuse_rename_in); break;
        case FUSE_RENAME2: extra = sizeof(fuse_rename2_in); break;
        case FUSE_LINK: extra = sizeof(fuse_link_in); break;
        default: return m_caminhos[in->nodeid];
        }
        if (sizeof(fuse_in_header) + extra >= n)
            return m_caminhos[in->nodeid];
        return filho(in->nodeid, corpo + extra);
    }

    // `erro` is a positive errno, sent negative as the protocol has it and without data. `unique`
    // ties the reply to its request.
    void responder(uint64_t unique, int erro, const void* dados = nullptr, size_t tamanho = 0)
    {
        fuse_out_header out{};
        out.len = uint32_t(sizeof out + (erro ? 0 : tamanho));
        out.error = erro ? -erro : 0;
        out.unique = unique;
        // Header and data go in one write, as the kernel takes each write for a whole reply and
        // checks its size against out.len.
        std::vector<char> b(sizeof out + (erro ? 0 : tamanho));
        std::memcpy(b.data(), &out, sizeof out);
        if (!erro && tamanho)
            std::memcpy(b.data() + sizeof out, dados, tamanho);
        (void)!::write(m_fd, b.data(), b.size());
    }

    static void atributos(const struct stat& st, fuse_attr& a)
    {
        a = {};
        a.ino = st.st_ino;
        a.size = uint64_t(st.st_size);
        a.blocks = uint64_t(st.st_blocks);
        a.atime = uint64_t(st.st_atim.tv_sec);
        a.mtime = uint64_t(st.st_mtim.tv_sec);
        a.ctime = uint64_t(st.st_ctim.tv_sec);
        a.atimensec = uint32_t(st.st_atim.tv_nsec);
        a.mtimensec = uint32_t(st.st_mtim.tv_nsec);
        a.ctimensec = uint32_t(st.st_ctim.tv_nsec);
        a.mode = st.st_mode;
        a.nlink = uint32_t(st.st_nlink);
        a.uid = st.st_uid;
        a.gid = st.st_gid;
        a.rdev = uint32_t(st.st_rdev);
        a.blksize = uint32_t(st.st_blksize);
    }

    // Answers for a name found or just made, giving it a node number. For FUSE_CREATE the open
    // reply must follow the entry in the same message, hence the two in one structure.
    void entrada(uint64_t unique, const std::string& caminho, const fuse_open_out* aberto = nullptr)
    {
        struct stat st{};
        if (::lstat((m_fundo + "/" + caminho).c_str(), &st) != 0)
            return responder(unique, errno);
        struct {
            fuse_entry_out e;
            fuse_open_out o;
        } r{};
        // The validity times stay zero, so the kernel asks again instead of trusting what it knew:
        // later lookups reach the rule, and changes made straight in m_fundo show.
        r.e.nodeid = idDe(caminho);
        atributos(st, r.e.attr);
        if (aberto)
            r.o = *aberto;
        responder(unique, 0, &r, aberto ? sizeof r : sizeof r.e);
    }

    // The nodes under `de` now go by `para`; with `trocar` (a swap of two names) those under
    // `para` go by `de` too.
    void renomear(const std::string& de, const std::string& para, bool trocar = false)
    {
        // Moved names are gathered apart and put in last, so in a swap neither overwrites the
        // other, and a name moved onto an existing one takes its entry in m_ids. The node that had
        // that name keeps its path, and so leads to the file moved there.
        std::map<std::string, uint64_t> novos;
        std::vector<std::pair<std::string, uint64_t>> movidos;
        for (auto& [c, id] : m_ids) {
            // The slash keeps neighbours out: moving "a" to "b" turns "a/x" into "b/x" and leaves
            // "ab" alone.
            if (c == de || c.rfind(de + "/", 0) == 0)
                movidos.emplace_back(para + c.substr(de.size()), id);
            else if (trocar && (c == para || c.rfind(para + "/", 0) == 0))
                movidos.emplace_back(de + c.substr(para.size()), id);
            else
                novos.emplace(c, id);
        }
        for (auto& [n, id] : movidos) {
            m_caminhos[id] = n;
            novos[n] = id;
        }
        m_ids = std::move(novos);
    }

    // Carries out one whole request as read from m_fd, with m_m held by the caller, servir() or
    // voltar(). Files are reached by the node's present path or through the descriptor an open
    // gave.
    void tratar(const char* req, size_t n)
    {
        const auto* in = reinterpret_cast<const fuse_in_header*>(req);
        const char* corpo = req + sizeof(fuse_in_header);
        const uint64_t u = in->unique;
        if (in->nodeid >= m_caminhos.size() && in->opcode != FUSE_INIT)
            return responder(u, ESTALE);
        const std::string aqui = in->opcode == FUSE_INIT ? std::string() : fundo(in->nodeid);
        switch (in->opcode) {
        case FUSE_INIT: {
            const auto* i = reinterpret_cast<const fuse_init_in*>(corpo);
            fuse_init_out o{};
            o.major = FUSE_KERNEL_VERSION;
            // The lower minor, so that neither side uses what the other lacks: 31 from the kernel
            // and 38 here give 31.
            o.minor = std::min<uint32_t>(i->minor, FUSE_KERNEL_MINOR_VERSION);
            o.max_readahead = i->max_readahead;
            // Lets a WRITE carry more than a page, up to max_write, so 300 KiB come as three
            // requests or more. No other feature is taken up.
            o.flags = FUSE_BIG_WRITES & i->flags;
            o.max_background = 16;
            o.congestion_threshold = 12;
            o.max_write = 128 * 1024;
            o.time_gran = 1;
            return responder(u, 0, &o, sizeof o);
        }
        case FUSE_FORGET:
        case FUSE_BATCH_FORGET:
        case FUSE_INTERRUPT:
            // An interrupted request that is held goes on waiting for its own answer.
            return;
        case FUSE_LOOKUP:
            return entrada(u, filho(in->nodeid, corpo));
        case FUSE_GETATTR: {
            struct stat st{};
            if (::lstat(aqui.c_str(), &st) != 0)
                return responder(u, errno);
            fuse_attr_out o{};
            atributos(st, o.attr);
            return responder(u, 0, &o, sizeof o);
        }
        case FUSE_SETATTR: {
            const auto* s = reinterpret_cast<const fuse_setattr_in*>(corpo);
            // The size goes before the times: truncate moves the modification time and would undo
            // one set in the same request.
            if ((s->valid & FATTR_SIZE) && ::truncate(aqui.c_str(), off_t(s->size)) != 0)
                return responder(u, errno);
            if ((s->valid & FATTR_MODE) && ::chmod(aqui.c_str(), s->mode & 07777) != 0)
                return responder(u, errno);
            if (s->valid & (FATTR_ATIME | FATTR_MTIME)) {
                // UTIME_OMIT leaves alone a time not asked for: with FATTR_MTIME by itself, the
                // access time stays.
                timespec t[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
                if (s->valid & FATTR_ATIME)
                    t[0] = (s->valid & FATTR_ATIME_NOW) ? timespec{0, UTIME_NOW} : timespec{time_t(s->atime), long(s->atimensec)};
                if (s->valid & FATTR_MTIME)
                    t[1] = (s->valid & FATTR_MTIME_NOW) ? timespec{0, UTIME_NOW} : timespec{time_t(s->mtime), long(s->mtimensec)};
                ::utimensat(AT_FDCWD, aqui.c_str(), t, AT_SYMLINK_NOFOLLOW);
            }
            struct stat st{};
            if (::lstat(aqui.c_str(), &st) != 0)
                return responder(u, errno);
            fuse_attr_out o{};
            atributos(st, o.attr);
            return responder(u, 0, &o, sizeof o);
        }
        case FUSE_ACCESS: {
            const auto* a = reinterpret_cast<const fuse_access_in*>(corpo);
            return responder(u, ::access(aqui.c_str(), int(a->mask)) == 0 ? 0 : errno);
        }
        case FUSE_READLINK: {
            char alvo[4096];
            const ssize_t k = ::readlink(aqui.c_str(), alvo, sizeof alvo);
            return k < 0 ? responder(u, errno) : responder(u, 0, alvo, size_t(k));
        }
        case FUSE_OPEN: {
            const auto* o = reinterpret_cast<const fuse_open_in*>(corpo);
            const int fd = ::open(aqui.c_str(), int(o->flags) & ~(O_CREAT | O_EXCL | O_NOCTTY) | O_CLOEXEC);
            if (fd < 0)
                return responder(u, errno);
            fuse_open_out r{};
            // The descriptor is the handle that READ, WRITE, FSYNC and RELEASE bring back, so an
            // open file stays the one opened even when its name passes to another.
            r.fh = uint64_t(fd);
            return responder(u, 0, &r, sizeof r);
        }
        case FUSE_CREATE: {
            const auto* c = reinterpret_cast<const fuse_create_in*>(corpo);
            const std::string caminho = filho(in->nodeid, corpo + sizeof(fuse_create_in));
            // Mode 0666 with a umask of 022 gives 0644, which this process's own umask may cut
            // further. O_EXCL passes through, so an existing name then fails.
            const int fd = ::open((m_fundo + "/" + caminho).c_str(), int(c->flags) | O_CREAT | O_CLOEXEC, c->mode & ~c->umask);
            if (fd < 0)
                return responder(u, errno);
            fuse_open_out r{};
            r.fh = uint64_t(fd);
            return entrada(u, caminho, &r);
        }
        case FUSE_READ: {
            const auto* r = reinterpret_cast<const fuse_read_in*>(corpo);
            std::vector<char> dados(r->size);
            // A short read is a normal answer: 4096 bytes asked at 0 of a 10-byte file give 10,
            // and asked at 10 give 0, the end of the file.
            const ssize_t k = ::pread(int(r->fh), dados.data(), r->size, off_t(r->offset));
            return k < 0 ? responder(u, errno) : responder(u, 0, dados.data(), size_t(k));
        }
        case FUSE_WRITE: {
            const auto* w = reinterpret_cast<const fuse_write_in*>(corpo);
            const ssize_t k = ::pwrite(int(w->fh), corpo + sizeof(fuse_write_in), w->size, off_t(w->offset));
            if (k < 0)
                return responder(u, errno);
            fuse_write_out o{};
            o.size = uint32_t(k);
            return responder(u, 0, &o, sizeof o);
        }
        case FUSE_FSYNC: {
            const auto* f = reinterpret_cast<const fuse_fsync_in*>(corpo);
            ::fsync(int(f->fh));
            return responder(u, 0);
        }
        // Sent at each close of a descriptor, while others may still share the handle, so closing
        // is left to RELEASE. No data wait here: a WRITE has already gone to the file.
        case FUSE_FLUSH:
            return responder(u, 0);
        case FUSE_RELEASE: {
            const auto* r = reinterpret_cast<const fuse_release_in*>(corpo);
            ::close(int(r->fh));
            return responder(u, 0);
        }
        // No handle is kept: READDIR opens the folder afresh and finds its place by counting.
        case FUSE_OPENDIR: {
            fuse_open_out r{};
            return responder(u, 0, &r, sizeof r);
        }
        case FUSE_READDIR: {
            const auto* r = reinterpret_cast<const fuse_read_in*>(corpo);
            DIR* d = ::opendir(aqui.c_str());
            if (!d)
                return responder(u, errno);
            std::vector<char> saida;
            // Each entry's `off` is its count, and the kernel sends back the last one it took:
            // after three entries, offset 3 skips three and goes on at the fourth. An empty reply
            // ends the listing.
            uint64_t indice = 0;
            while (dirent* e = ::readdir(d)) {
                ++indice;
                if (indice <= r->offset)
                    continue;
                const size_t nome = std::strlen(e->d_name);
                // Entries are padded to 8 bytes: the name starts at 24, so one of 5 bytes ends at
                // 29 and takes 32.
                const size_t tam = FUSE_DIRENT_ALIGN(FUSE_NAME_OFFSET + nome);
                if (saida.size() + tam > r->size)
                    break;
                std::vector<char> ent(tam, 0);
                auto* fd = reinterpret_cast<fuse_dirent*>(ent.data());
                fd->ino = e->d_ino;
                fd->off = indice;
                fd->namelen = uint32_t(nome);
                fd->type = e->d_type;
                std::memcpy(ent.data() + FUSE_NAME_OFFSET, e->d_name, nome);
                saida.insert(saida.end(), ent.begin(), ent.end());
            }
            ::closedir(d);
            return responder(u, 0, saida.data(), saida.size());
        }
        case FUSE_RELEASEDIR:
            return responder(u, 0);
        case FUSE_MKDIR: {
            const auto* m = reinterpret_cast<const fuse_mkdir_in*>(corpo);
            const std::string caminho = filho(in->nodeid, corpo + sizeof(fuse_mkdir_in));
            if (::mkdir((m_fundo + "/" + caminho).c_str(), m->mode & ~m->umask) != 0)
                return responder(u, errno);
            return entrada(u, caminho);
        }
        case FUSE_UNLINK:
            return responder(u, ::unlink((m_fundo + "/" + filho(in->nodeid, corpo)).c_str()) == 0 ? 0 : errno);
        case FUSE_RMDIR:
            return responder(u, ::rmdir((m_fundo + "/" + filho(in->nodeid, corpo)).c_str()) == 0 ? 0 : errno);
        case FUSE_RENAME:
        case FUSE_RENAME2: {
            uint64_t novoDir;
            uint32_t flags = 0;
            const char* nomes;
            if (in->opcode == FUSE_RENAME) {
                novoDir = reinterpret_cast<const fuse_rename_in*>(corpo)->newdir;
                nomes = corpo + sizeof(fuse_rename_in);
            } else {
                const auto* r = reinterpret_cast<const fuse_rename2_in*>(corpo);
                novoDir = r->newdir;
                flags = r->flags;
                nomes = corpo + sizeof(fuse_rename2_in);
            }
            if (novoDir >= m_caminhos.size())
                return responder(u, ESTALE);
            const std::string de = filho(in->nodeid, nomes);
            // The names stand one after the other, each ended by a zero byte: after "a.tmp" the
            // new one starts 6 bytes on.
            const std::string para = filho(novoDir, nomes + std::strlen(nomes) + 1);
            if (::renameat2(AT_FDCWD, (m_fundo + "/" + de).c_str(), AT_FDCWD, (m_fundo + "/" + para).c_str(), flags) != 0)
                return responder(u, errno);
            // Done once the rename on disk has succeeded, as the kernel goes on using the same
            // numbers for the moved files.
            renomear(de, para, flags & RENAME_EXCHANGE);
            return responder(u, 0);
        }
        case FUSE_LINK: {
            // By the name the old node had: as a server that names files by path links what has
            // that name now, which another computer may have replaced since this one looked.
            const auto* l = reinterpret_cast<const fuse_link_in*>(corpo);
            if (l->oldnodeid >= m_caminhos.size())
                return responder(u, ESTALE);
            const std::string caminho = filho(in->nodeid, corpo + sizeof(fuse_link_in));
            if (::link(fundo(l->oldnodeid).c_str(), (m_fundo + "/" + caminho).c_str()) != 0)
                return responder(u, errno);
            return entrada(u, caminho);
        }
        case FUSE_STATFS: {
            struct statvfs s{};
            ::statvfs(m_fundo.c_str(), &s);
            fuse_statfs_out o{};
            o.st.blocks = s.f_blocks;
            o.st.bfree = s.f_bfree;
            o.st.bavail = s.f_bavail;
            o.st.files = s.f_files;
            o.st.ffree = s.f_ffree;
            o.st.bsize = uint32_t(s.f_bsize);
            o.st.namelen = uint32_t(s.f_namemax);
            o.st.frsize = uint32_t(s.f_frsize);
            return responder(u, 0, &o, sizeof o);
        }
        default:
            (void)n;
            return responder(u, ENOSYS);
        }
    }

    std::string m_ponto, m_fundo;
    int m_fd = -1;
    int m_acordar = -1;
    bool m_montado = false;
    std::atomic<bool> m_parar{false};
    std::thread m_servidor;
    // Guards the rule, the held and seen requests and the two node tables, which servir() and the
    // test's thread share.
    mutable std::mutex m_m;
    Regra m_regra;
    std::vector<std::vector<char>> m_retidos;
    // Atomic, so retidos() needs no lock and may be asked inside a rule.
    std::atomic<int> m_nRetidos{0};
    std::vector<Pedido> m_vistos;
    // Paths by node number, relative to m_fundo. After a file is replaced two numbers may share a
    // path here, while m_ids gives the moved file's.
    std::vector<std::string> m_caminhos;
    std::map<std::string, uint64_t> m_ids;
};
