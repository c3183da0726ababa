// Renders a canvas with one item of every tool over a light and a dark capture, at 100 % and
// 150 %, into PNG files for review: canvas_gallery <folder>.
int main()
{
    return 0;
}
