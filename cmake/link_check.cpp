// The main() of the layers' link checks (cmake/layers.cmake): the programs are only linked,
// never run.
int main()
{
    return 0;
}
