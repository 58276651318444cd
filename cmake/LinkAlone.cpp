// Linked with every object of one library and nothing but the libraries it
// declares: the link fails when the library needs a symbol from above it.
int main()
{
    return 0;
}
