// A shared library that loads but offers no "Start".
extern "C" int QuoralTestNoStart()
{
    return 0;
}
