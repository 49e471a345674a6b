// Test support shared by the POSIX tests of both kinds (GoogleTest and Qt Test): a process that has
// run out of file descriptors, made on purpose.
#pragma once

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

// Every descriptor below a lowered limit taken, so that the next open fails with EMFILE as in a
// process that has run out; all given back, and the limit restored, when it goes.
class DescriptorsExhausted
{
public:
    DescriptorsExhausted()
    {
        if (getrlimit(RLIMIT_NOFILE, &m_saved) != 0)
            return;
        rlimit lowered = m_saved;
        lowered.rlim_cur = std::min<rlim_t>(m_saved.rlim_cur, 256);
        if (setrlimit(RLIMIT_NOFILE, &lowered) != 0)
            return;
        m_lowered = true;
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            m_taken.push_back(fd);
        m_exhausted = errno == EMFILE;
    }
    ~DescriptorsExhausted()
    {
        for (int fd : m_taken)
            ::close(fd);
        if (m_lowered)
            setrlimit(RLIMIT_NOFILE, &m_saved);
    }
    DescriptorsExhausted(const DescriptorsExhausted &) = delete;
    DescriptorsExhausted &operator=(const DescriptorsExhausted &) = delete;

    bool exhausted() const { return m_exhausted; }

private:
    rlimit m_saved {};
    bool m_lowered = false;
    bool m_exhausted = false;
    std::vector<int> m_taken;
};
