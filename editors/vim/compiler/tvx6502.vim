" Vim compiler plugin for tvx6502, the 65C02 assembler of tvkit.
"
" The assembler reports each error as
"   file: Line n: Error e:  message
" under the listing line and a caret line, and each warning (on standard
" error) as
"   file: Line n: Warning w:  message
" Its lines end with CR LF.
" Install: copy this file to ~/.vim/compiler/ (or a compiler/ folder on
" 'runtimepath'), then ':compiler tvx6502' and ':make', or read a saved
" output with ':cfile prog.err'. With a Makefile, ':compiler tvx6502' and
" ':setlocal makeprg=make' read the errors of the whole build.

if exists("current_compiler")
  finish
endif
let current_compiler = "tvx6502"

if exists(":CompilerSet") != 2
  command -nargs=* CompilerSet setlocal <args>
endif

let s:cpo_save = &cpo
set cpo&vim

CompilerSet makeprg=tvx6502\ %:S

" An error stands under a caret line: 16 blanks (the listing's address and
" object columns), then the source line's tabs and blanks up to the column
" of the error, then "^". The caret line starts the entry and gives its column
" (%p, counting a tab to the next multiple of 8, as with 'tabstop' 8), the
" error line under it ends the entry. The first form of each kind takes the
" line with its carriage return, the second without one; "%tarning" gives a
" warning's entry the type W. Make's "Entering directory" and "Leaving
" directory" lines tell where the names are relative to (make -C); every other
" line (banner, listing) is left out. An error line without a caret line (a
" fatal error of the command line) is an entry of its own.
CompilerSet errorformat=%A%\\s%\\{16}%p^%.%#,
                       \%Z%f:\ Line\ %l:\ Error\ %n:\ \ %m%\\r,
                       \%Z%f:\ Line\ %l:\ Error\ %n:\ \ %m,
                       \%f:\ Line\ %l:\ Error\ %n:\ \ %m%\\r,
                       \%f:\ Line\ %l:\ Error\ %n:\ \ %m,
                       \%f:\ Line\ %l:\ %tarning\ %n:\ \ %m%\\r,
                       \%f:\ Line\ %l:\ %tarning\ %n:\ \ %m,
                       \%D%*\\a[%*\\d]:\ Entering\ directory\ %*[`']%f',
                       \%X%*\\a[%*\\d]:\ Leaving\ directory\ %*[`']%f',
                       \%D%*\\a:\ Entering\ directory\ %*[`']%f',
                       \%X%*\\a:\ Leaving\ directory\ %*[`']%f',
                       \%-G%.%#

let &cpo = s:cpo_save
unlet s:cpo_save
