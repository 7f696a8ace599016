// Only the holder of the suites' shared precompiled header.
int main()
{
    return 0;
}
