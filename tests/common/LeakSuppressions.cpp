// Leaks the leak checker should not report in tests that look up fonts:
// fontconfig keeps its configuration for the life of the process, and the
// system may only release it when nothing else in the process (a host
// included) can use fontconfig any more, which a plug-in never knows.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
