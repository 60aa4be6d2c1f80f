// A command that links svgfill::codes through a library of its parts, as svgfill-merge would.
int DrawOne();

int main() {
  return DrawOne();
}
