#!/usr/bin/perl
# Validates a GEDCOM file with Gedcom.pm's 5.5.1 grammar. Prints every
# message the module gives, then "valid" or "invalid"; exits 0 only for a
# valid file that drew no message at all.
use strict;
use warnings;
use Gedcom;

my $file = shift or die "usage: gedcom_validate.pl FILE\n";
my @messages;
local $SIG{__WARN__} = sub { push @messages, @_ };
my $ged = Gedcom->new(gedcom_file => $file, grammar_version => "5.5.1", read_only => 0);
my $valid = $ged->validate;
print "message: $_" for @messages;
print $valid ? "valid\n" : "invalid\n";
exit($valid && !@messages ? 0 : 1);
