* The two stacks are apart: PULU DP takes the byte pushed on U, not the DP just pushed on S.
* Ends at its SWI.
        ORG $8000
START   LDS #$4F00
        LDU #$5F00
        ANDCC #$BF              ; F clear, as the recompiled model keeps it
        LDA #$48
        TFR A,DP
        LDA #$49
        PSHU A                  ; U stack: $49
        PSHS DP                 ; S stack: $48
        PULU DP                 ; DP = $49, from the U stack
        LDB #$C3
        STB <$20                ; $4920
        LEAS 1,S                ; the $48 is dropped
        LDA #$48
        TFR A,DP
        STB <$21                ; $4821
        SWI

        ORG $FFFE
        FDB START
