#include "support/vadiru_test.h"

int main(int argc, char** argv)
{
    return vadiru_test::test_main(argc, argv);
}
