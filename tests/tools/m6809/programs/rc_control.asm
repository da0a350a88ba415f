* Control flow and memory forms of the recompiled model, on the main board's memory map (I/O
* window, bank latch at $4684, two banks of $6000-$7FFF; see rc_control.desc and
* rc_control.bank1.asm): BSR, LBSR, JSR in every form, RTS, PULS PC, PSHS PC, the indirect
* indexed forms (,R++ ,--R A/B/D,R n,R n,PCR), a subroutine that
* returns to its caller's caller, calls and jumps through tables, TFR to PC, DP changes followed
* through loads, exchanges and pulls, banked reads and calls into both banks, DAA, MUL, an IRQ
* taken when ANDCC clears I, and the per-pass hook. Ends at its SWI. Differential test only: the
* results are whatever the interpreter computes.
IOREAD  EQU $4300
BANK    EQU $4684
BANKSUB EQU $6200                ; in the second bank
RAISE   EQU $46C0
ACK     EQU $4660

        ORG $6000
BANKED0 LDA #$01                ; bank 0 at $6000 (bank 1 holds other code there)
        RTS
        ORG $6100
        FCB $11,$22,$33,$44

        ORG $8000
START   LDS #$4F00
        ANDCC #$BF              ; F clear, as the recompiled model keeps it
        LDU #$5F00
        LDA #$48
        TFR A,DP
        CLR <$00
        BSR NEAR1
        STA <$01
        LBSR SUB2
        STD <$02
        BRA OVER
NEAR1   LDA #$A5
        RTS
OVER
        JSR SUB3
        STX <$04
        JSR MID                 ; comes back through the unwind path
        STA <$06
* calls through a table, memory and a register
        LDX #CALLTAB
        LDB #1
        ASLB
        JSR [B,X]
        STA <$07
        JSR [CALLTAB]
        STA <$08
        LDX #SUB2
        JSR ,X
        STD <$09
        LDY #CALLTAB
        JSR [2,Y]
        STA <$0B
* indirect indexed forms through a table of pointers in RAM
        LDX #$0600
        LDD #$0610
        STD ,X
        LDD #$0620
        STD 2,X
        LDD #$0630
        STD 4,X
        STD $0700
        LDA #$3C
        STA $0610
        STA $0621
        LDA #$C3
        STA $0630
        LDA [,X++]
        LDB [,X]
        STD <$30
        LDA [,--X]
        LDY #$0600
        LDB #4
        LDA [B,Y]
        STA <$32
        CLRA
        LDB #2
        LDD [D,Y]
        STD <$33
        LDU #$05F0
        LDA [<16,U]
        LDB [>$0110,U]
        STD <$35
        LDA [NEARPTR,PCR]
        LDB [>NEARPTR,PCR]
        STD <$37
        LEAX [,Y]
        STX <$39
* PSHS PC pushes the address of the next instruction
        PSHS PC
        PULS X
        STX <$0C
* DP changes: a load, an exchange, a push and pull
        LDA #$49
        TFR A,DP
        INC <$05
        LDA #$4A
        EXG A,DP                ; A = $49, DP = $4A
        INC <$06
        PSHS DP
        LDB #$4B
        TFR B,DP
        INC <$07
        PULS DP                 ; back to $4A
        INC <$08
        LDA #$48
        TFR A,DP
* banked reads, constant and computed
        LDA #$80
        STA BANK
        LDB $6100
        STB <$10
        LDX #$6100
        LDA 2,X
        STA <$11
        JSR $6000               ; bank 1's routine at $6000
        STA <$12
        JSR BANKSUB             ; a routine only bank 1 has
        STD <$13
        CLR BANK
        LDB $6101
        STB <$15
        JSR $6000               ; bank 0's
        STA <$16
* DAA and MUL
        LDA #$45
        ADDA #$38
        DAA
        STA <$17
        LDA #$99
        ADDA #$01
        DAA
        STA <$18
        LDA #$C8
        LDB #$03
        MUL
        STD <$19
* an IRQ raised while masked, taken at the ANDCC that clears I
        STA RAISE
        LDB #7
        ANDCC #$AF
        ORCC #$10
        STB <$1B
* a counted loop with a long branch back, reading the I/O window
        LDB #20
        CLRA
LOOP    ADDA IOREAD
        LDX #$0400
        STA B,X
        DECB
        LBNE LOOP
        STA <$1C
* a jump through a table; the targets come back to BACK
        LDX #JMPTAB
        LDB #2
        ASLB
        JMP [B,X]

        ORG $8400
BACK    STA <$1D
        LDX #AFTERT
        TFR X,PC                ; an indirect jump through a register
        SWI                     ; not reached

SUB1    LDA #$5A
        RTS
SUB2    LDD #$1234
        ADDD <$00
        RTS
SUB3    PSHS A,X
        LDX #$ABCD
        LEAX 3,X
        STX <$20
        PULS A,X,PC
MID     JSR DROP
        INC <$21                ; skipped: DROP returns to MID's caller
        RTS
DROP    LDA #$77
        LEAS 2,S
        RTS

NEARPTR FDB $0630

IRQ     LDA IOREAD+1
        STA $48E0
        STA ACK
        INC $48E1
        RTI

        ORG $9000
AFTERT  LDA <$1D
        ADDA #3
        STA <$1E
        SWI

        ORG $9100
JT0     LDA #$10
        JMP BACK
JT1     LDA #$20
        JMP BACK
JT2     LDA #$30
        JMP BACK

        ORG $9F00
CALLTAB FDB SUB1,SUB1,SUB3
        ORG $9F10
JMPTAB  FDB JT0,JT1,JT2

        ORG $FFF8
        FDB IRQ
        ORG $FFFE
        FDB START
