// A name server that never answers. While a guard lives, every look-up of a name under
// "mudo.test" waits until the guard ends (or a minute has passed), then fails; other names are
// looked up as usual. The test program exports its getaddrinfo (see CMakeLists.txt), so that
// libcurl's resolver calls it.
#pragma once

class MuteLookup {
public:
    MuteLookup();
    // Lets every waiting look-up fail, and waits until each has returned.
    ~MuteLookup();
    MuteLookup(const MuteLookup&) = delete;
    MuteLookup& operator=(const MuteLookup&) = delete;

    // Look-ups begun while the guard lived, and how many of them still wait.
    int started() const;
    int waiting() const;
    // Waits until `n` look-ups have begun (up to a minute); whether they did.
    bool waitStarted(int n) const;
};
