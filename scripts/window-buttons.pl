#!/usr/bin/perl
# Finds the push buttons in a picture of a window (scripts/test-windows-program.sh): reads an
# 8-bit greyscale PGM (P5) on standard input and prints the centre of each box in the lowest row of
# boxes, "x y" a line, left to right. A box: two dark lines of the same extent, 30 pixels wide or
# more and 10 to 120 apart, a light face between them, and a dark side; the lowest row: the boxes
# whose bottom lies within 3 pixels of the lowest one's. Read from the picture, not from the form,
# so the buttons are found wherever a layout puts them and whatever size the font or the scale
# gives them.
use strict;
use warnings;
binmode STDIN;
local $/;
my $data = <STDIN>;
$data =~ s/^P5\s+(\d+)\s+(\d+)\s+(\d+)\s//s or die "not a PGM image\n";
my ($w, $h) = ($1, $2);
die "not an 8-bit PGM image (maximum $3)\n" unless $3 == 255;
my @p = unpack('C*', $data);
my $dark = 200;
sub dark { my ($x, $y) = @_; return $p[$y * $w + $x] < $dark; }
# The share of dark pixels along a row from x0 to x1, or a column from y0 to y1.
sub row_share {
    my ($y, $x0, $x1) = @_;
    my $n = 0;
    for my $x ($x0 .. $x1) { $n++ if dark($x, $y); }
    return $n / ($x1 - $x0 + 1);
}
sub column_share {
    my ($x, $y0, $y1) = @_;
    my $n = 0;
    for my $y ($y0 .. $y1) { $n++ if dark($x, $y); }
    return $n / ($y1 - $y0 + 1);
}
sub side {
    my ($xs, $y0, $y1) = @_;
    for my $x (@$xs) { return 1 if $x >= 0 && $x < $w && column_share($x, $y0, $y1) >= 0.9; }
    return 0;
}
my (@boxes, $lowest);
for (my $y = $h - 1; $y >= 10; $y--) {
    last if defined $lowest && $y < $lowest - 3;
    my $x = 0;
    while ($x < $w) {
        if (!dark($x, $y)) { $x++; next; }
        my $start = $x;
        $x++ while $x < $w && dark($x, $y);
        my $end = $x - 1;
        my $length = $end - $start + 1;
        next if $length < 30 || $length > $w / 2;
        next if grep { $start <= $_->[2] && $end >= $_->[0] } @boxes;
        my $bottom_limit = $y - 120 < 0 ? 0 : $y - 120;
        for (my $top = $y - 10; $top >= $bottom_limit; $top--) {
            next if row_share($top, $start + 2, $end - 2) < 0.95;
            # A light face between the lines, and a side: at some scales one side is drawn too faint.
            my $middle = int(($top + $y) / 2);
            if (row_share($middle, $start + 2, $end - 2) < 0.5
                && (side([$start - 1, $start, $start + 1], $top, $y) || side([$end + 1, $end, $end - 1], $top, $y))) {
                push @boxes, [$start, $top, $end, $y];
                $lowest //= $y;
            }
            last;
        }
    }
}
for my $box (sort { $a->[0] <=> $b->[0] } @boxes) {
    printf "%d %d\n", ($box->[0] + $box->[2]) / 2, ($box->[1] + $box->[3]) / 2;
}
