" Reads an assembler output into the quickfix list with the kit's compiler
" plugin, then jumps from error to error as a user would (:cc N) and
" writes, per error, the file and line it landed on and the text of that line,
" with " (warning)" after a warning's.
"   vim -u NONE -i NONE -N -es --cmd 'let g:editors=...' --cmd 'let g:output=...'
"       --cmd 'let g:result=...' -S quickfix.vim
let &runtimepath = g:editors . '/vim,' . &runtimepath
compiler tvx6502
execute 'cgetfile ' . fnameescape(g:output)
let s:lines = []
for s:entry in getqflist()
  if s:entry.valid && s:entry.text =~ '\r'
    call add(s:lines, 'message keeps its carriage return: ' . s:entry.text)
  endif
endfor
" Each valid entry in turn, by its number in the list, as :cc N jumps to it.
" An entry with a column (from the caret line) also gives a line with the
" column the cursor landed on and the character there, in g:result . '.columns'.
let s:number = 0
let s:columns = []
for s:entry in getqflist()
  let s:number += 1
  if s:entry.valid
    execute 'cc ' . s:number
    call add(s:lines, expand('%:.') . ':' . line('.') . ':' . getline('.') . (s:entry.type ==? 'w' ? ' (warning)' : ''))
    if s:entry.col > 0
      call add(s:columns, expand('%:.') . ':' . line('.') . ':' . col('.') . ':' . getline('.')[col('.') - 1])
    endif
  endif
endfor
call writefile(s:lines, g:result)
call writefile(s:columns, g:result . '.columns')
qall!
