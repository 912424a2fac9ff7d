// The entry of the layer link checks (CMakeLists.txt): each links one layer
// library whole with the layers below it and is never run.
int main() { return 0; }
