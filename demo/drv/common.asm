* Routines both program sets carry: while the alternate set is selected the primary set's
* $A000-$FFFF is out of sight, so each set assembles its own copy of this file (and of the font
* table) into its fixed ROM. Everything here works on RAM and the I/O window only.
* DP is DPAGE on entry to every routine.

* Interrupt (each set's IRQ vector points at its copy): acknowledge and count.
IRQ      LDA   #DPAGE
         TFR   A,DP
         STA   IRQACK
         INC   <IRQN
         RTI

* Where SWI, FIRQ and NMI lead: nothing more happens until the watchdog resets the board.
STOP     BRA   STOP

* ---- display list: Y is the list pointer ---------------------------------------------------------
* Waits a bounded time for the vector generator to finish the last list, then starts the next.
LISTBEG  STA   WDOG
         LDX   #2500
@wait    LDA   IN1
         BITA  #$40
         BNE   @go
         LEAX  -1,X
         BNE   @wait
@go      LDY   #VLIST
         RTS

* Ends the list and starts the vector generator on it.
LISTEND  LDD   #VG_HALT
         STD   ,Y++
         STA   VGGO
         RTS

* A stroke (VDRAW) or a move (VMOVE) by D = dy, X = dx; VVECZ takes the Z bits from ZBITS.
VDRAW    PSHS  A
         LDA   #$E0
         BRA   VSETZ
VMOVE    PSHS  A
         CLRA
VSETZ    STA   <ZBITS
         PULS  A
VVECZ    ANDA  #$1F
         STD   ,Y++
         EXG   X,D
         ANDA  #$1F
         ORA   <ZBITS
         STD   ,Y++
         RTS

* Back to the centre, then a move to (X, D).
VAT      PSHS  X
         LDX   #VG_CNTR
         STX   ,Y++
         PULS  X
         BRA   VMOVE

* Text at X, ended by 0; characters without a glyph draw as a space.
VTEXT    LDB   ,X+
         BEQ   @done
         SUBB  #$20
         CMPB  #$3A
         BLS   @glyph
         CLRB
@glyph   PSHS  X
         LDX   #FONT_TAB
         ASLB
         LDD   B,X
         STD   ,Y++
         PULS  X
         BRA   VTEXT
@done    RTS

* B bytes of BCD at X (X ends past them), two digits a byte.
VBCD     LDA   ,X
         LSRA
         LSRA
         LSRA
         LSRA
         BSR   VDIGIT
         LDA   ,X+
         ANDA  #$0F
         BSR   VDIGIT
         DECB
         BNE   VBCD
         RTS

* The digit in A (0-9); keeps B and X.
VDIGIT   PSHS  B,X
         LDX   #FONT_TAB+$20
         ASLA
         LDD   A,X
         STD   ,Y++
         PULS  B,X,PC

* Positioned text: X = x, D = dy, U = a STAT word followed by the text.
TEXTAT   JSR   VAT
         LDD   ,U
         STD   ,Y++
         LEAX  2,U
         BRA   VTEXT

* ---- board ---------------------------------------------------------------------------------------
* Queues the sound command in A (dropped when the queue is full).
SNDQUE   PSHS  B,X
         LDX   #QUEUE
         LDB   <QTAIL
         STA   B,X
         INCB
         ANDB  #7
         CMPB  <QHEAD
         BEQ   @full
         STB   <QTAIL
@full    PULS  B,X,PC

* Runs entry B (times 2) of bank A's table. The bank routine returns to the caller.
BKCALL   LDX   #BANK0
         STA   A,X
         LDX   #BANKTAB
         JMP   [B,X]

         INCLUDE ../corvane/fonttab.asm
