// Placeholder entry point; replaced as the host lands.
int main() { return 0; }
