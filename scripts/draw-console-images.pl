#!/usr/bin/perl
# Draws the console's bitmaps into Plugins/PluginZNT/res/images/:
#   navigator.bmp  the navigator's 18 icons of 16 x 16 in one strip, 16 colours, green transparent
#   info.bmp       the Info page's picture, 352 x 160, 256 colours
# The images are committed; run this only to change them: perl scripts/draw-console-images.pl
# With --preview DIR it also writes enlarged PNG copies there, to look at them.
use strict;
use warnings;
use File::Basename qw(dirname);
use Compress::Zlib qw(compress crc32);

my $preview = @ARGV == 2 && $ARGV[0] eq '--preview' ? $ARGV[1] : undef;

my $out = dirname(__FILE__) . "/../Plugins/PluginZNT/res/images";
mkdir $out unless -d $out;

# The 16 colours of the image list (it is created with 4 bits a pixel): the standard palette.
my @vga = ([0, 0, 0], [128, 0, 0], [0, 128, 0], [128, 128, 0], [0, 0, 128], [128, 0, 128],
           [0, 128, 128], [192, 192, 192], [128, 128, 128], [255, 0, 0], [0, 255, 0],
           [255, 255, 0], [0, 0, 255], [255, 0, 255], [0, 255, 255], [255, 255, 255]);
# Letters of the icon drawings; '.' is the transparent green.
my %ink = ('k' => 0, 'r' => 1, 'g' => 2, 'o' => 3, 'n' => 4, 'p' => 5, 't' => 6, 's' => 7,
           'd' => 8, 'R' => 9, '.' => 10, 'Y' => 11, 'B' => 12, 'M' => 13, 'C' => 14, 'W' => 15);

my %icons = (
    user => <<'',
................
......kkkk......
.....kYYYYk.....
....kYYYYYYk....
....kYYYYYYk....
....kYYYYYYk....
.....kYYYYk.....
......kkkk......
....kkBBBBkk....
...kBBBBBBBBk...
..kBBBBBBBBBBk..
..kBBBBBBBBBBk..
..kBBBBBBBBBBk..
..kBBBBBBBBBBk..
..kkkkkkkkkkkk..
................

    group => <<'',
................
.........kkkk...
........kYYYYk..
........kYYYYk..
........kYYYYk..
...kkkk..kkkk...
..kYYYYkkkttkk..
..kYYYYkttttttk.
..kYYYYkttttttk.
...kkkkkttttttk.
..kkBBkkkkkkkkk.
.kBBBBBBk.......
.kBBBBBBk.......
.kBBBBBBk.......
.kkkkkkkk.......
................

    info => <<'',
.....kkkkkk.....
...kkBBBBBBkk...
..kBBBBBBBBBBk..
.kBBBBBWWBBBBBk.
.kBBBBBWWBBBBBk.
kBBBBBBBBBBBBBBk
kBBBBBWWWBBBBBBk
kBBBBBBWWBBBBBBk
kBBBBBBWWBBBBBBk
kBBBBBBWWBBBBBBk
kBBBBBBWWBBBBBBk
.kBBBBWWWWBBBBk.
.kBBBBBBBBBBBBk.
..kBBBBBBBBBBk..
...kkBBBBBBkk...
.....kkkkkk.....

    scan => <<'',
................
...kkkkk........
..kCCCCWk.......
.kCCCCCWWk......
.kCCCCCCWk......
.kCCCCCCCk......
.kCCCCCCCk......
.kCCCCCCCk......
..kCCCCCkk......
...kkkkkdkk.....
........kookk...
.........kookk..
..........kookk.
...........kook.
............kkk.
................

    responses => <<'',
................
.kkkkkkkkkkkkkk.
kWWWWWWWWWWWWWWk
kWnnnnnnnnnnWWWk
kWWWWWWWWWWWWWWk
kWnnnnnnnnWWWWWk
kWWWWWWWWWWWWWWk
kWnnnnnnnnnnnWWk
kWWWWWWWWWWWWWWk
.kkkWWWkkkkkkkk.
...kWWk.........
...kWk..........
...kk...........
................
................
................

    updates => <<'',
......kkkk......
......kggk......
......kggk......
......kggk......
......kggk......
...kkkkggkkkk...
...kggggggggk...
....kggggggk....
.....kggggk.....
......kggk......
.kk....kk....kk.
.ksk........ksk.
.ksskkkkkkkkssk.
.kssssssssssssk.
.kdddddddddddddk
..kkkkkkkkkkkkk.

    rules => <<'',
.....kkkkkk.....
..kkkdssssdkkk..
..koookkkkooook.
..koWWWWWWWWWok.
..koWWWWWWWWWok.
..koWgWWnnnnWok.
..kogWgWWWWWWok.
..koWgWWnnnWWok.
..koWWWWWWWWWok.
..koWRWRWnnnWok.
..koWWRWWWWWWok.
..koWRWRWnnWWok.
..koWWWWWWWWWok.
..kooooooooooook
..kkkkkkkkkkkkk.
................

    logging => <<'',
..kkkkkkkkk.....
..kWWWWWWWkk....
..kWnnnnnWkWk...
..kWWWWWWWkkkk..
..kWnnnnnnnnWk..
..kWWWWWWWWWWk..
..kWnnnnnnnWkk..
..kWWWWWWWWkYYk.
..kWnnnnnWkYYkk.
..kWWWWWWkYYkWk.
..kWnnnnkYYkWWk.
..kWWWWWkrkWWWk.
..kWWWWkrkWWWWk.
..kWWWWkkWWWWWk.
..kkkkkkkkkkkkk.
................

    progress => <<'',
..kkkkkkkkkkkk..
..koooooooooook.
...kWYYYYYYWk...
...kWYYYYYYWk...
....kWYYYYWk....
.....kWYYWk.....
......kWYk......
.......kk.......
......kWWk......
.....kWWYWk.....
....kWWWYWWk....
...kWWYYYYWWk...
...kWYYYYYYWk...
..koooooooooook.
..kkkkkkkkkkkk..
................

    spare => <<'',
................
................
................
................
................
.......kk.......
.....kkddkk.....
.....kdsWdk.....
....kdssWsdk....
....kdsssssk....
.....kdsssk.....
.....kkddkk.....
.......kk.......
................
................
................

);

# Icons by navigator index; the indexes no page uses get the neutral bullet.
my @strip = qw(spare user group spare spare info gear scan responses spare updates
               spare spare spare rules logging progress spare);

sub icon_rows {
    my ($name) = @_;
    return gear_rows() if $name eq 'gear';
    my @rows = split /\n/, $icons{$name};
    die "$name: 16 rows wanted\n" unless @rows == 16;
    for (@rows) { die "$name: row '$_' is not 16 wide\n" unless length == 16 }
    return @rows;
}

# A cog of six teeth, computed so that it stays round.
sub gear_rows {
    my @rows;
    for my $y (0 .. 15) {
        my $row = '';
        for my $x (0 .. 15) {
            $row .= gear_at($x, $y) ? 's' : '.';
        }
        push @rows, $row;
    }
    # Outline in black, a dark lower-right edge for depth, the hole in the middle.
    my @grid = map { [split //] } @rows;
    my @final = map { [@$_] } @grid;
    for my $y (0 .. 15) {
        for my $x (0 .. 15) {
            next if $grid[$y][$x] eq '.';
            my $edge = 0;
            for ([1, 0], [-1, 0], [0, 1], [0, -1]) {
                my ($nx, $ny) = ($x + $_->[0], $y + $_->[1]);
                $edge = 1 if $nx < 0 || $ny < 0 || $nx > 15 || $ny > 15 || $grid[$ny][$nx] eq '.';
            }
            my $r = sqrt(($x - 7.5)**2 + ($y - 7.5)**2);
            if ($edge) { $final[$y][$x] = 'k' }
            elsif ($x + $y > 17 && $r > 3.6) { $final[$y][$x] = 'd' }
        }
    }
    return map { join '', @$_ } @final;
}

sub gear_at {
    my ($x, $y) = @_;
    my ($dx, $dy) = ($x - 7.5, $y - 7.5);
    my $r = sqrt($dx * $dx + $dy * $dy);
    return 0 if $r < 2.3;
    my $angle = atan2($dy, $dx) + 3.14159265 / 6;
    my $phase = $angle / (2 * 3.14159265) * 6 + 6;
    my $tooth = $phase - int($phase) < 0.45;
    return $r < ($tooth ? 7.9 : 5.6);
}

sub bmp {
    my ($file, $width, $height, $bits, $palette, $pixel) = @_;
    my $stride = int(($width * $bits + 31) / 32) * 4;
    my $image = '';
    for my $y (reverse 0 .. $height - 1) {    # bottom-up rows
        my $row = '';
        if ($bits == 4) {
            for (my $x = 0; $x < $width; $x += 2) {
                $row .= chr(($pixel->($x, $y) << 4) | $pixel->($x + 1, $y));
            }
        } else {
            $row .= chr($pixel->($_, $y)) for 0 .. $width - 1;
        }
        $image .= $row . ("\0" x ($stride - length $row));
    }
    my $colours = @$palette;
    my $table = join '', map { pack 'C4', $_->[2], $_->[1], $_->[0], 0 } @$palette;
    my $offset = 14 + 40 + length $table;
    open my $fh, '>:raw', $file or die "$file: $!\n";
    print $fh pack('a2 V v v V', 'BM', $offset + length $image, 0, 0, $offset);
    print $fh pack('V l l v v V V l l V V', 40, $width, $height, 1, $bits, 0, length $image,
                   2835, 2835, $colours, 0);
    print $fh $table, $image;
    close $fh;
    png($file, $width, $height, $palette, $pixel) if $preview;
}

# An enlarged RGB copy; green shows as it is, so the transparent parts stand out.
sub png {
    my ($file, $width, $height, $palette, $pixel) = @_;
    my $scale = $width <= 288 ? 4 : 2;
    my $raw = '';
    for my $y (0 .. $height * $scale - 1) {
        $raw .= "\0" . join '', map { pack 'C3', @{$palette->[$pixel->(int($_ / $scale), int($y / $scale))]} }
            0 .. $width * $scale - 1;
    }
    my $chunk = sub { my ($type, $data) = @_; pack('N', length $data) . $type . $data . pack('N', crc32($type . $data)) };
    (my $name = $file) =~ s{.*/}{};
    $name =~ s/\.bmp$/.png/;
    open my $fh, '>:raw', "$preview/$name" or die "$preview/$name: $!\n";
    print $fh "\x89PNG\r\n\x1a\n", $chunk->('IHDR', pack('NNCCCCC', $width * $scale, $height * $scale, 8, 2, 0, 0, 0)),
        $chunk->('IDAT', compress($raw)), $chunk->('IEND', '');
    close $fh;
}

sub draw_navigator {
    my @pixels;
    for my $i (0 .. $#strip) {
        my @rows = icon_rows($strip[$i]);
        for my $y (0 .. 15) {
            my @cells = split //, $rows[$y];
            for my $x (0 .. 15) {
                my $c = $ink{$cells[$x]};
                die "$strip[$i]: unknown letter '$cells[$x]'\n" unless defined $c;
                $pixels[$y][$i * 16 + $x] = $c;
            }
        }
    }
    bmp("$out/navigator.bmp", 288, 16, 4, \@vga, sub { $pixels[$_[1]][$_[0]] });
}

# The Info picture: a shield with a check mark on the left, faint arcs spreading from it, and
# a white card on the right for the product and legal lines.
sub info_colour {
    my ($x, $y) = @_;
    my ($w, $h) = (352, 160);
    # Field: white at the top right, a cool blue lower down and to the left.
    my $t = ($y / $h) * 0.6 + (1 - $x / $w) * 0.4;
    my @c = mix([255, 255, 255], [200, 222, 242], $t);
    # Arcs around the shield's centre, faint enough to read black text over.
    my ($cx, $cy) = (50, 80);
    my $r = sqrt(($x - $cx)**2 + ($y - $cy)**2);
    if ($r > 60) {
        my $band = abs(sin($r / 9.0));
        my $fade = 1 - ($r - 60) / 260;
        @c = mix(\@c, [150, 190, 228], 0.25 * $band**8 * ($fade > 0 ? $fade : 0));
    }
    # A band along the bottom edge.
    if ($y > 146) {
        @c = mix(\@c, [30, 70, 140], ($y - 146) / 13 * 0.85);
    }
    # A white card under the product and legal lines: the page paints their statics white.
    my $shadow = card_distance($x - 2, $y - 2);
    @c = mix(\@c, [120, 140, 170], 0.3 * (1 - $shadow / 3)) if $shadow > 0 && $shadow < 3;
    my $d = card_distance($x, $y);
    @c = (255, 255, 255) if $d <= 0;
    @c = (170, 195, 225) if $d > -1 && $d <= 0.6;
    return @c;
}

# Signed distance to the card's rounded rectangle: negative inside.
sub card_distance {
    my ($x, $y) = @_;
    my ($left, $top, $right, $bottom, $radius) = (97, 12, 345, 141, 7);
    my $qx = abs($x - ($left + $right) / 2) - (($right - $left) / 2 - $radius);
    my $qy = abs($y - ($top + $bottom) / 2) - (($bottom - $top) / 2 - $radius);
    my $outside = sqrt(($qx > 0 ? $qx : 0)**2 + ($qy > 0 ? $qy : 0)**2);
    my $inside = $qx > $qy ? $qx : $qy;
    return $outside + ($inside < 0 ? $inside : 0) - $radius;
}

sub shield_inside {
    my ($x, $y) = @_;
    my ($left, $right, $top, $bottom) = (14, 86, 18, 140);
    my $u = ($x - ($left + $right) / 2) / (($right - $left) / 2);
    my $v = ($y - $top) / ($bottom - $top);
    return 0 if $v < 0 || $v > 1;
    my $half = $v < 0.45 ? 1 : sqrt(1 - (($v - 0.45) / 0.55)**2);
    # Rounded upper corners.
    return 0 if $v < 0.06 && abs($u) > 0.8 && ((abs($u) - 0.8) / 0.2)**2 + ((0.06 - $v) / 0.06)**2 > 1;
    return abs($u) <= $half;
}

sub check_inside {
    my ($x, $y) = @_;
    # Two strokes of the check mark, as distances from their centre lines.
    my @strokes = ([32, 78, 46, 96], [46, 96, 70, 54]);
    for (@strokes) {
        my ($x0, $y0, $x1, $y1) = @$_;
        my ($dx, $dy) = ($x1 - $x0, $y1 - $y0);
        my $t = (($x - $x0) * $dx + ($y - $y0) * $dy) / ($dx * $dx + $dy * $dy);
        $t = 0 if $t < 0;
        $t = 1 if $t > 1;
        my ($px, $py) = ($x0 + $t * $dx - $x, $y0 + $t * $dy - $y);
        return 1 if $px * $px + $py * $py < 6.5 * 6.5;
    }
    return 0;
}

sub mix {
    my ($a, $b, $t) = @_;
    return map { $a->[$_] + ($b->[$_] - $a->[$_]) * $t } 0 .. 2;
}

sub draw_info {
    my ($w, $h) = (352, 160);
    my (@palette, %index, @pixels);
    for my $y (0 .. $h - 1) {
        for my $x (0 .. $w - 1) {
            my @sum = (0, 0, 0);
            # Four samples a pixel smooth the shield's edges.
            for my $s ([0.25, 0.25], [0.75, 0.25], [0.25, 0.75], [0.75, 0.75]) {
                my ($sx, $sy) = ($x + $s->[0], $y + $s->[1]);
                my @c = info_colour($sx, $sy);
                if (shield_inside($sx, $sy)) {
                    my $rim = !shield_inside($sx - 3, $sy) || !shield_inside($sx + 3, $sy)
                        || !shield_inside($sx, $sy - 3) || !shield_inside($sx, $sy + 3);
                    my $shade = ($sy - 18) / 122 * 0.7 + ($sx - 14) / 72 * 0.3;
                    @c = $rim ? (20, 40, 90) : mix([70, 130, 210], [20, 55, 130], $shade);
                    @c = (255, 255, 255) if !$rim && check_inside($sx, $sy);
                }
                $sum[$_] += $c[$_] / 4 for 0 .. 2;
            }
            my $key = join ',', map { int($_ / 4 + 0.5) * 4 } @sum;
            if (!exists $index{$key}) {
                if (@palette < 256) {
                    push @palette, [map { $_ > 255 ? 255 : $_ } split /,/, $key];
                    $index{$key} = $#palette;
                } else {
                    $index{$key} = nearest(\@palette, \@sum);
                }
            }
            $pixels[$y][$x] = $index{$key};
        }
    }
    push @palette, [0, 0, 0] while @palette < 256;
    bmp("$out/info.bmp", $w, $h, 8, \@palette, sub { $pixels[$_[1]][$_[0]] });
}

sub nearest {
    my ($palette, $c) = @_;
    my ($best, $bestDistance) = (0, 1e9);
    for my $i (0 .. $#$palette) {
        my $d = 0;
        $d += ($palette->[$i][$_] - $c->[$_])**2 for 0 .. 2;
        ($best, $bestDistance) = ($i, $d) if $d < $bestDistance;
    }
    return $best;
}

draw_navigator();
draw_info();
